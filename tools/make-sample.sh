#!/usr/bin/env bash
# Creates the sample databases for Quillory with the sqlite3 command line tool and the project's own
# quillory-encrypt (built into build/tools, or named by QUILLORY_ENCRYPT).
#
#   tools/make-sample.sh OUTPUT           the sample: related tables, keys, indexes, every column type,
#                                         and a table of 1,000,000 rows; beside it the same database
#                                         encrypted (SQLCipher 4 format) with the sample password:
#                                         OUTPUT without its .sdf, then -encrypted.sdf
#   tools/make-sample.sh --rows N OUTPUT  just the table t with N rows of mixed columns (benchmarks)
#   tools/make-sample.sh --rows N --wide OUTPUT    t with 40 columns of those kinds (benchmarks)
#   tools/make-sample.sh --rows N --narrow OUTPUT  t with an id and a short text only, for tables of
#                                         hundreds of millions of rows (about 30 bytes a row)
#
# Any old output is replaced. Each database is built in a temporary file beside it without a
# journal and moved into place only when both are complete, so no -journal or -wal file is left
# behind and a failed run leaves the old files as they were.
set -euo pipefail

# Sample data, like the rows: README.md gives it, so that the encrypted sample can be opened.
sample_password="quill-and-ink"

usage() {
  echo "usage: tools/make-sample.sh [--rows N [--wide | --narrow]] OUTPUT" >&2
  exit 2
}

rows=""
shape="mixed"
output=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rows)
      [ $# -ge 2 ] || usage
      rows="$2"
      shift 2
      ;;
    --wide | --narrow)
      [ "$shape" = mixed ] || usage
      shape="${1#--}"
      shift
      ;;
    --)
      shift
      break
      ;;
    -*)
      usage
      ;;
    *)
      break
      ;;
  esac
done
[ $# -eq 1 ] || usage
output="$1"
[ -n "$output" ] || usage
# The shapes are tables of the benchmarks' kind.
[ "$shape" = mixed ] || [ -n "$rows" ] || usage
if [ -n "$rows" ]; then
  # Digits only, and small enough for SQLite's 64-bit integers.
  [[ "$rows" =~ ^[0-9]{1,15}$ ]] || usage
  rows=$((10#$rows))
fi

if ! command -v sqlite3 >/dev/null 2>&1; then
  echo "make-sample.sh: the sqlite3 command line tool is missing (Debian package sqlite3)" >&2
  exit 1
fi
encrypted=""
encrypt="${QUILLORY_ENCRYPT:-$(dirname -- "$0")/../build/tools/quillory-encrypt}"
if [ -z "$rows" ]; then
  if [ ! -x "$encrypt" ]; then
    echo "make-sample.sh: $encrypt is missing (make build makes it)" >&2
    exit 1
  fi
  encrypted="${output%.sdf}-encrypted.sdf"
fi

dir=$(dirname -- "$output")
if [ ! -d "$dir" ]; then
  echo "make-sample.sh: no such folder: $dir" >&2
  exit 1
fi

tmp=""
tmp_encrypted=""
cleanup() {
  local file
  for file in "$tmp" "$tmp_encrypted"; do
    [ -n "$file" ] && rm -f -- "$file" "$file-journal" "$file-wal" "$file-shm" "$file.plain"
  done
  return 0
}
trap cleanup EXIT
# mktemp makes a file private; a sample gets the permissions of any new file.
mode=$(printf '%o' $(( 0666 & ~0$(umask) )))
tmp=$(mktemp -- "$output.tmp.XXXXXX")
chmod -- "$mode" "$tmp"
if [ -n "$encrypted" ]; then
  tmp_encrypted=$(mktemp -- "$encrypted.tmp.XXXXXX")
  chmod -- "$mode" "$tmp_encrypted"
fi

# The table of mixed columns, named $1, filled with $2 rows.
mixed_table_sql() {
  local name="$1" count="$2"
  cat <<SQL
CREATE TABLE $name (
  id INTEGER PRIMARY KEY,
  name NVARCHAR(40) NOT NULL,
  amount FLOAT,
  quantity INT,
  created DATETIME,
  note NVARCHAR(100)
);
INSERT INTO $name (id, name, amount, quantity, created, note)
WITH RECURSIVE seq(n) AS (SELECT 1 WHERE $count > 0 UNION ALL SELECT n + 1 FROM seq WHERE n < $count)
SELECT n,
       'item ' || n,
       CASE WHEN n % 11 = 0 THEN NULL ELSE (n * 7919 % 1000003) / 100.0 END,
       n % 1000 - 500,
       CASE WHEN n % 13 = 0 THEN NULL ELSE datetime(1577836800 + n * 61, 'unixepoch') END,
       CASE WHEN n % 7 = 0 THEN NULL ELSE printf('note %d: %s', n, substr('abcdefghijklmnopqrstuvwxyz', 1 + n % 26)) END
FROM seq;
SQL
}

# The table t of 40 columns, filled with $1 rows: the id, then the mixed table's five kinds of
# column in turn, each column's values its own.
wide_table_sql() {
  local count="$1" k columns="id INTEGER PRIMARY KEY" values="n"
  for k in $(seq 1 39); do
    case $((k % 5)) in
      1) columns+=", name$k NVARCHAR(40)"; values+=", 'item ' || n || '.' || $k" ;;
      2) columns+=", amount$k FLOAT"; values+=", CASE WHEN (n + $k) % 11 = 0 THEN NULL ELSE (n * 7919 + $k) % 1000003 / 100.0 END" ;;
      3) columns+=", quantity$k INT"; values+=", (n + $k) % 1000 - 500" ;;
      4) columns+=", created$k DATETIME"; values+=", datetime(1577836800 + n * 61 + $k, 'unixepoch')" ;;
      0) columns+=", note$k NVARCHAR(100)"; values+=", CASE WHEN (n + $k) % 7 = 0 THEN NULL ELSE printf('note %d: %s', n, substr('abcdefghijklmnopqrstuvwxyz', 1 + (n + $k) % 26)) END" ;;
    esac
  done
  cat <<SQL
CREATE TABLE t ($columns);
INSERT INTO t
WITH RECURSIVE seq(n) AS (SELECT 1 WHERE $count > 0 UNION ALL SELECT n + 1 FROM seq WHERE n < $count)
SELECT $values FROM seq;
SQL
}

# The table t of two columns, filled with $1 rows.
narrow_table_sql() {
  cat <<SQL
CREATE TABLE t (id INTEGER PRIMARY KEY, name NVARCHAR(20) NOT NULL);
INSERT INTO t
WITH RECURSIVE seq(n) AS (SELECT 1 WHERE $1 > 0 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
SELECT n, 'item ' || n FROM seq;
SQL
}

sample_sql() {
  cat <<'SQL'
-- Customers, products, orders and their lines, shipments: a small shop.
CREATE TABLE Customers (
  CustomerId INTEGER PRIMARY KEY,
  Name NVARCHAR(100) NOT NULL,
  Email NVARCHAR(200) CONSTRAINT UQ_Customers_Email UNIQUE,
  Country NCHAR(2) DEFAULT 'DE',
  Created DATETIME NOT NULL
);
CREATE TABLE Products (
  Sku NVARCHAR(20) CONSTRAINT PK_Products PRIMARY KEY,
  Title NVARCHAR(200) NOT NULL,
  Price MONEY,
  Weight REAL,
  Picture IMAGE
);
CREATE INDEX IX_Products_Price ON Products (Price DESC);
CREATE TABLE Orders (
  OrderId INTEGER PRIMARY KEY,
  CustomerId INT NOT NULL
    CONSTRAINT FK_Orders_Customers REFERENCES Customers (CustomerId) ON UPDATE CASCADE ON DELETE RESTRICT,
  OrderDate DATE NOT NULL,
  Status TINYINT DEFAULT 0,
  Total NUMERIC(10,2),
  Comment NTEXT
);
-- An index that carries the foreign key's name supports it and is not listed among the indexes.
CREATE INDEX FK_Orders_Customers ON Orders (CustomerId);
CREATE INDEX IX_Orders_Date ON Orders (OrderDate DESC, CustomerId);
CREATE TABLE OrderLines (
  OrderId INT NOT NULL REFERENCES Orders ON DELETE CASCADE,
  LineNo SMALLINT NOT NULL,
  Sku NVARCHAR(20) REFERENCES Products (Sku) ON UPDATE NO ACTION ON DELETE SET NULL,
  Quantity INT NOT NULL DEFAULT 1,
  Discount DECIMAL(5,2),
  PRIMARY KEY (OrderId, LineNo)
);
CREATE UNIQUE INDEX UX_OrderLines_Sku ON OrderLines (OrderId, Sku DESC);
CREATE TABLE Shipments (
  ShipmentId UNIQUEIDENTIFIER CONSTRAINT PK_Shipments PRIMARY KEY,
  OrderId INT,
  LineNo SMALLINT,
  Carrier NVARCHAR(50) DEFAULT 'Post',
  ShippedAt DATETIME,
  CONSTRAINT FK_Shipments_OrderLines FOREIGN KEY (OrderId, LineNo)
    REFERENCES OrderLines (OrderId, LineNo) ON DELETE SET DEFAULT ON UPDATE SET NULL
) WITHOUT ROWID;
CREATE VIEW OpenOrders AS SELECT * FROM Orders WHERE Status = 0;

INSERT INTO Customers VALUES
  (1, 'Anna Berger', 'anna@example.com', 'DE', '2023-01-15 09:30:00'),
  (2, 'José Núñez', NULL, 'ES', '2023-02-01 14:05:09'),
  (3, 'Łukasz Wróbel', 'lukasz@example.com', 'PL', '2023-03-10 23:59:59'),
  (4, '山田 太郎', 'taro@example.jp', 'JP', '2023-04-22 07:00:00'),
  (5, 'Chloé O''Brien', NULL, NULL, '2023-05-05 12:00:00');
INSERT INTO Products VALUES
  ('QB-100', 'Quill, goose feather', 4.5, 0.01, NULL),
  ('QB-200', 'Ink, iron gall, 50 ml', 12.9, 0.12, x'89504E470D0A1A0A'),
  ('QB-300', 'Paper, laid, 100 sheets', 24, 1.25, NULL),
  ('QB-400', 'Blotter', NULL, NULL, NULL);
INSERT INTO Orders VALUES
  (1001, 1, '2023-06-01', 1, 41.40, 'Deliver before noon.'),
  (1002, 2, '2023-06-02', 0, 4.50, NULL),
  (1003, 4, '2023-06-02', 2, 37.80, 'Gift wrap'),
  (1004, 3, '2023-06-03', 0, NULL, NULL);
INSERT INTO OrderLines VALUES
  (1001, 1, 'QB-100', 2, NULL),
  (1001, 2, 'QB-200', 1, 0.10),
  (1001, 3, 'QB-300', 1, NULL),
  (1002, 1, 'QB-100', 1, NULL),
  (1003, 1, 'QB-200', 3, 0.15),
  (1004, 1, NULL, 5, 0.05);
INSERT INTO Shipments VALUES
  (x'3F2504E04F8941D39A0C0305E82C3301', 1001, 1, 'Post', '2023-06-02 08:15:00'),
  (x'0F8FAD5BD9CB469FA16570867728950E', 1001, 2, 'Courier', NULL),
  (x'7C9E6679742540DE944BE07FC1F90AE7', 1003, 1, NULL, '2023-06-04 16:45:30');

-- Every declared type the provider knows, with a row of values, a row of NULLs and a row of
-- values that do not fit their type.
CREATE TABLE AllTypes (
  RowId INTEGER PRIMARY KEY,
  cBit BIT, cBool BOOL, cBoolean BOOLEAN,
  cTinyint TINYINT, cSmallint SMALLINT, cInt2 INT2,
  cInt INT, cInt4 INT4, cMediumint MEDIUMINT,
  cInteger INTEGER, cBigint BIGINT, cInt8 INT8,
  cReal REAL, cFloat4 FLOAT4,
  cFloat FLOAT, cDouble DOUBLE, cFloat8 FLOAT8,
  cMoney MONEY, cSmallmoney SMALLMONEY,
  cNumeric NUMERIC(12,4), cDecimal DECIMAL, cDec DEC (8, 3),
  cDatetime DATETIME, cTimestamp TIMESTAMP, cSmalldatetime SMALLDATETIME, cDatetime2 DATETIME2,
  cDate DATE, cTime TIME,
  cUniqueidentifier UNIQUEIDENTIFIER, cGuid GUID, cUuid UUID,
  cNchar NCHAR(10), cChar CHAR(10), cCharacter CHARACTER(10),
  cNvarchar NVARCHAR(50), cVarchar VARCHAR(50), cText50 TEXT(50), cClob50 CLOB(50),
  cNcharNoLength NCHAR, cCharNoLength CHAR, cCharacterNoLength CHARACTER, cNvarcharNoLength NVARCHAR,
  cVarcharNoLength VARCHAR, cText TEXT, cClob CLOB, cUntyped,
  cNtext NTEXT,
  cBinary BINARY(4), cVarbinary VARBINARY(16),
  cBlob BLOB, cImage IMAGE, cBinaryNoLength BINARY, cVarbinaryNoLength VARBINARY,
  cGeometry GEOMETRY, cPoint POINT, cLinestring LINESTRING, cPolygon POLYGON, cMultipoint MULTIPOINT,
  cMultilinestring MULTILINESTRING, cMultipolygon MULTIPOLYGON, cGeometrycollection GEOMETRYCOLLECTION,
  cUnsignedBigInt UNSIGNED BIG INT, cVaryingCharacter VARYING CHARACTER(20), cDoublePrecision DOUBLE PRECISION,
  cFloating FLOATING POINT, cOther STRANGE THING
);
INSERT INTO AllTypes VALUES (
  1,
  1, 0, 1,
  200, -32768, 32767,
  -2147483648, 2147483647, 123456,
  9007199254740993, -9223372036854775808, 9223372036854775807,
  3.25, -0.5,
  2.718281828459045, 1e300, -1e-300,
  1234.5678, -0.0001,
  12345678.1234, 42, -12345.678,
  '2023-06-01 13:05:09', '1999-12-31T23:59:59.997', '2000-02-29 00:00:00', 2460000.5,
  '2024-02-29', '23:59:59',
  x'3F2504E04F8941D39A0C0305E82C3301', '{0F8FAD5B-D9CB-469F-A165-70867728950E}', '7c9e6679-7425-40de-944b-e07fc1f90ae7',
  'nchar', 'char', 'character',
  'Grüße aus Köln', 'varchar', 'text with	tab', 'clob',
  'n', 'c', 'ch', 'nvarchar without length',
  'varchar without length', 'text without length', 'clob without length', 'untyped value',
  'a long text that the grid shows as a blob',
  x'DEADBEEF', x'00010203040506070809',
  x'00FF', x'FFD8FFE0', x'01', x'0203',
  x'47500001', x'0101000000000000000000F03F000000000000F03F', NULL, NULL, NULL,
  NULL, NULL, NULL,
  18446744073709551615, 'varying', 1.5,
  2.5, 'other'
);
INSERT INTO AllTypes (RowId) VALUES (2);
INSERT INTO AllTypes (RowId, cBit, cTinyint, cSmallint, cInt, cReal, cNumeric, cDatetime, cDate, cTime,
                      cUniqueidentifier, cNchar, cBinary)
VALUES (3, 2, 300, 40000, 3000000000, 1e39, 123456789012345.6789, '2023-13-01 00:00:00', '2023-02-30',
        '25:00:00', x'0102', 'longer than ten characters', x'0102030405');
SQL
  mixed_table_sql Measurements 1000000
}

# The statements that fill a database.
database_sql() {
  # No journal: the file is private until it is moved into place; a crash leaves only the temporary
  # file, which is removed, so nothing needs to reach the disk before the move.
  echo "PRAGMA journal_mode = OFF;"
  echo "PRAGMA synchronous = OFF;"
  echo "BEGIN;"
  if [ -n "$rows" ]; then
    case "$shape" in
      mixed) mixed_table_sql t "$rows" ;;
      wide) wide_table_sql "$rows" ;;
      narrow) narrow_table_sql "$rows" ;;
    esac
  else
    sample_sql
  fi
  echo "COMMIT;"
}

database_sql | sqlite3 -bail -batch "$tmp" >/dev/null
if [ -n "$encrypted" ]; then
  # The same database with room at the end of every page for the cipher's IV and HMAC, then encrypted;
  # the password goes on standard input, so it shows in no process listing.
  database_sql | sqlite3 -bail -batch -cmd ".filectrl reserve_bytes 80" "$tmp_encrypted.plain" >/dev/null
  echo "$sample_password" | "$encrypt" "$tmp_encrypted.plain" "$tmp_encrypted"
  rm -f -- "$tmp_encrypted.plain"
fi

# A stale -journal or -wal of an old file would be taken for the new one's.
rm -f -- "$output-journal" "$output-wal" "$output-shm"
mv -f -- "$tmp" "$output"
tmp=""
if [ -n "$encrypted" ]; then
  rm -f -- "$encrypted-journal" "$encrypted-wal" "$encrypted-shm"
  mv -f -- "$tmp_encrypted" "$encrypted"
  tmp_encrypted=""
fi
