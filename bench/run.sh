#!/usr/bin/env bash
# Runs every benchmark on generated files: `make bench`. BUILD is the build folder.
set -euo pipefail
build="${1:-build}"
data="$build/bench-data"
mkdir -p "$data"
for rows in 10000 1000000 10000000; do
  [ -f "$data/t$rows.sdf" ] || tools/make-sample.sh --rows "$rows" "$data/t$rows.sdf"
done
# The 1,000,000 rows again, encrypted: the same pages with room for the cipher, then encrypted.
if [ ! -f "$data/t1000000-encrypted.sdf" ]; then
  rm -f "$data/t1000000-reserve.sdf"
  sqlite3 "$data/t1000000.sdf" ".filectrl reserve_bytes 80" "VACUUM INTO '$data/t1000000-reserve.sdf'" >/dev/null
  echo "bench password" > "$data/password"
  "$build/tools/quillory-encrypt" "$data/t1000000-reserve.sdf" "$data/t1000000-encrypted.sdf" < "$data/password"
  rm -f "$data/t1000000-reserve.sdf"
fi
# 40 columns for the maximised window; a narrow table of 100,000,000 rows (about 2.3 GB, made once in
# about two minutes and kept) and its 10,000-row twin for the memory figure.
[ -f "$data/wide1000000.sdf" ] || tools/make-sample.sh --rows 1000000 --wide "$data/wide1000000.sdf"
for rows in 10000 100000000; do
  [ -f "$data/narrow$rows.sdf" ] || tools/make-sample.sh --rows "$rows" --narrow "$data/narrow$rows.sdf"
done
# Files of many small tables (the one of 10,000 made once in about a minute and kept).
for tables in 1000 10000; do
  [ -f "$data/tables$tables.sdf" ] || bench/make-many-tables.sh "$tables" "$data/tables$tables.sdf"
done

echo "== dump tool, 1,000,000 rows (windows of 10,000,000), whole processes in pairs"
"$build/bench/quillory-dump-bench" "$data/t1000000.sdf" "$build/tools/quillory-dump" "$data/t10000000.sdf"

# Views of a recursive query: 10,000,000 rows in a WAL database its writer closed, 100,000 in a
# rollback-journal one.
view="with recursive c(x) as (select 1 union all select x + 1 from c limit"
[ -f "$data/view-wal.sdf" ] ||
  sqlite3 "$data/view-wal.sdf" "pragma journal_mode = wal; create view v as $view 10000000) select x, x * 2 as y from c;" >/dev/null
[ -f "$data/view-rollback.sdf" ] ||
  sqlite3 "$data/view-rollback.sdf" "create view v as $view 100000) select x, x * 2 as y from c;"
echo "== dump tool, views read in order, whole processes in pairs"
"$build/bench/quillory-view-bench" "$data/view-wal.sdf" "$data/view-rollback.sdf" "$build/tools/quillory-dump"

echo "== encrypted file, 1,000,000 rows, against the plain one, whole processes in pairs"
"$build/bench/quillory-cipher-bench" "$data/t1000000.sdf" "$data/t1000000-encrypted.sdf" "$data/password" \
  "$build/tools/quillory-dump"

echo "== dump tool's tree, 1,000 and 10,000 tables, whole processes in pairs"
"$build/bench/quillory-schema-bench" "$build/tools/quillory-dump" "$data/tables1000.sdf" "$data/tables10000.sdf"

echo "== main window, 1,000 and 10,000 tables: the table list, then the last table expanded"
"$build/bench/quillory-schema-window-bench" "$data/tables1000.sdf" "$data/tables10000.sdf"

# 30,000 tables, and 60,000 of 40 columns (made once in about 20 minutes and kept), for the memory
# the tree takes.
[ -f "$data/tables30000.sdf" ] || bench/make-many-tables.sh 30000 "$data/tables30000.sdf"
[ -f "$data/tables60000x40.sdf" ] || bench/make-many-tables.sh 60000 "$data/tables60000x40.sdf" 40
echo "== the tree's memory: the dump's of 60,000 tables of 40 columns, the window's of 30,000 tables"
"$build/bench/quillory-dump-memory-bench" "$build/tools/quillory-dump" --tree "$data/tables60000x40.sdf"
peak=$("$build/bench/quillory-schema-window-bench" --memory "$data/tables30000.sdf")
echo "window with the tree of 30,000 tables peak memory: ${peak} kB (goal <= 100 MB)"

# One text of 900 MB among short rows (made once and kept), and its twin without it.
long="create table t(id integer primary key, name text, body text);"
[ -f "$data/long-text.sdf" ] ||
  sqlite3 "$data/long-text.sdf" "$long insert into t(name, body) values ('before', 'b'),
    ('long', printf('%.*c', 900000000, 'q')), ('after', 'a');"
[ -f "$data/long-text-twin.sdf" ] ||
  sqlite3 "$data/long-text-twin.sdf" "$long insert into t(name, body) values ('before', 'b'), ('long', 'q'), ('after', 'a');"
echo "== a text of 900 MB in one cell, against the same table without it"
"$build/bench/quillory-dump-memory-bench" "$build/tools/quillory-dump" --rows t "$data/long-text.sdf" \
  "$data/long-text-twin.sdf"
with=$("$build/bench/quillory-grid-window-bench" --memory "$data/long-text.sdf")
without=$("$build/bench/quillory-grid-window-bench" --memory "$data/long-text-twin.sdf")
echo "grid window peak memory: with the long value ${with} kB, without it ${without} kB," \
  "difference $(( (with - without) / 1024 )) MB (goal <= 50 MB)"

echo "== table cursor, 1,000,000 rows"
"$build/bench/quillory-cursor-bench" "$data/t1000000.sdf"

small=$("$build/bench/quillory-cursor-bench" --memory "$data/t10000.sdf")
large=$("$build/bench/quillory-cursor-bench" --memory "$data/t1000000.sdf")
grow=$(( (large - small) / 1024 ))
echo "peak memory: 10,000 rows ${small} kB, 1,000,000 rows ${large} kB, difference ${grow} MB (goal <= 5 MB)"

echo "== data grid, 1,000,000 rows"
"$build/bench/quillory-grid-bench" "$data/t1000000.sdf"

small=$("$build/bench/quillory-grid-bench" --memory "$data/t10000.sdf")
large=$("$build/bench/quillory-grid-bench" --memory "$data/t1000000.sdf")
grow=$(( (large - small) / 1024 ))
echo "grid peak memory: 10,000 rows ${small} kB, 1,000,000 rows ${large} kB, difference ${grow} MB (goal <= 5 MB)"

echo "== data grid, 100,000,000 rows (narrow)"
"$build/bench/quillory-grid-bench" --big "$data/narrow100000000.sdf"

small=$("$build/bench/quillory-grid-bench" --big --memory "$data/narrow10000.sdf")
large=$("$build/bench/quillory-grid-bench" --big --memory "$data/narrow100000000.sdf")
echo "grid peak memory after the open and 202 jumps: 10,000 rows ${small} kB, 100,000,000 rows ${large} kB," \
  "difference $(( (large - small) / 1024 )) MB (goal <= 5 MB)"

# A text and a blob of 300 MB each, and a short text, for the cell viewer.
[ -f "$data/values300mb.sdf" ] ||
  sqlite3 "$data/values300mb.sdf" "create table t (id integer primary key, body text, data blob);" \
    "insert into t values (1, (select replace(hex(zeroblob(100000000)), '00', 'ab' || char(10))), null);" \
    "insert into t values (2, null, randomblob(300000000));" "insert into t values (3, 'short', null);"
echo "== cell viewer, a 300 MB text and a 300 MB blob"
"$build/bench/quillory-cell-viewer-bench" "$data/values300mb.sdf"
"$build/bench/quillory-cell-viewer-bench" --memory "$data/values300mb.sdf"

echo "== grid window, 1,000,000 rows of 40 columns: the first screen, maximised"
"$build/bench/quillory-grid-window-bench" --first-screen "$data/wide1000000.sdf"

echo "== grid window, 1,000,000 rows of 40 columns: scroll steps from the input to the painted screen"
"$build/bench/quillory-grid-window-bench" --steps "$data/wide1000000.sdf"

echo "== grid window, 1,000,000 rows, every screen painted"
"$build/bench/quillory-grid-window-bench" "$data/t1000000.sdf" "$build/tools/quillory-dump"

small=$("$build/bench/quillory-grid-window-bench" --memory "$data/t10000.sdf")
large=$("$build/bench/quillory-grid-window-bench" --memory "$data/t1000000.sdf")
grow=$(( (large - small) / 1024 ))
echo "grid window peak memory: 10,000 rows ${small} kB, 1,000,000 rows ${large} kB, difference ${grow} MB (goal <= 5 MB)"

# 10,000,000 rows whose text holds the needle only near the end (made once in a few seconds and kept).
[ -f "$data/find10000000.sdf" ] ||
  sqlite3 "$data/find10000000.sdf" "create table t(id integer primary key, n int, c text);
    with recursive r(i) as (select 1 union all select i + 1 from r where i < 10000000)
    insert into t select i, i * 3, 'Row number ' || i || ' of the bench' from r;
    update t set c = 'the NEEDLE is here' where id = 9990000;"
echo "== find, 10,000,000 rows, the text near the end"
"$build/bench/quillory-find-bench" "$data/find10000000.sdf" needle
# A view has no key: it is searched by offset.
[ -f "$data/findview3000000.sdf" ] ||
  sqlite3 "$data/findview3000000.sdf" "create table t(id integer primary key, c text);
    with recursive r(i) as (select 1 union all select i + 1 from r where i < 3000000)
    insert into t select i, 'Row ' || i from r;
    update t set c = 'NEEDLE' where id = 2990000; create view v as select id, c from t where id > 0;"
echo "== find, a view of 3,000,000 rows, the text near the end"
"$build/bench/quillory-find-bench" "$data/findview3000000.sdf" needle v
echo "== grid window, 10,000,000 rows: scroll steps while Find searches every column beside the window's thread"
"$build/bench/quillory-grid-window-bench" --steps-while-finding "$data/find10000000.sdf" "no such text"
