#!/usr/bin/env bash
# Creates a database of N small tables for the schema benchmark, with the sqlite3 command line tool:
# tables t1 .. tN, each with four columns (or COLUMNS, the others text), a unique constraint, an index
# and a foreign key to the table before it (the first one to itself).
#
#   bench/make-many-tables.sh N OUTPUT [COLUMNS]
#
# Any old output is replaced; the file is built beside it without a journal and moved into place
# when complete.
set -euo pipefail

usage() {
  echo "usage: bench/make-many-tables.sh N OUTPUT [COLUMNS]" >&2
  exit 2
}

[ $# -eq 2 ] || [ $# -eq 3 ] || usage
tables="$1"
output="$2"
columns="${3:-4}"
[[ "$tables" =~ ^[0-9]{1,7}$ ]] && [ "$tables" -ge 1 ] || usage
[[ "$columns" =~ ^[0-9]{1,4}$ ]] && [ "$columns" -ge 4 ] || usage
[ -n "$output" ] || usage

partial="$output.partial"
rm -f "$partial"
trap 'rm -f "$partial"' EXIT
awk -v n="$tables" -v columns="$columns" 'BEGIN {
  print "PRAGMA journal_mode = OFF;"
  print "PRAGMA synchronous = OFF;"
  print "BEGIN;"
  for (i = 1; i <= n; i++) {
    parent = i > 1 ? i - 1 : 1
    printf "CREATE TABLE t%d (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, ", i
    printf "parent INTEGER REFERENCES t%d(id) ON DELETE CASCADE, amount REAL", parent
    for (c = 5; c <= columns; c++)
      printf ", note%d TEXT", c
    print ");"
    printf "CREATE INDEX t%d_parent ON t%d (parent, amount DESC);\n", i, i
    printf "INSERT INTO t%d (id, code, parent, amount) VALUES (1, %cc%d%c, NULL, 1.5);\n", i, 39, i, 39
  }
  print "COMMIT;"
}' | sqlite3 "$partial" >/dev/null
mv "$partial" "$output"
trap - EXIT
