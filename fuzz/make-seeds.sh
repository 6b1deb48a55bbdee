#!/usr/bin/env bash
# Makes the fuzz target's seed corpus: small database files, each showing the fuzzer one more part of
# the read path (rowid and WITHOUT ROWID tables, keys, indexes, foreign keys, every column type with
# values that do and do not convert, long values in overflow pages, free pages, sparse rowids).
#
#   fuzz/make-seeds.sh FOLDER
#
# FOLDER is emptied of old seeds first. The pages are 512 bytes, so that every file stays a few
# kilobytes and a mutation has a good chance of landing in a structure that matters.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: fuzz/make-seeds.sh FOLDER" >&2; exit 2; }
folder="$1"
mkdir -p "$folder"
rm -f "$folder"/*.sdf

seed() {
  local name="$1" sql="$2"
  local tmp="$folder/.$name.tmp"
  rm -f "$tmp"
  printf 'PRAGMA page_size = 512;\n%s\n' "$sql" | sqlite3 -batch "$tmp"
  mv "$tmp" "$folder/$name.sdf"
}

seed people "
CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40) NOT NULL, Qty INT, Note TEXT, Photo BLOB);
CREATE INDEX IX_People_Name ON People (Name);
CREATE TABLE Orders (OrderId INTEGER PRIMARY KEY, PersonId INT REFERENCES People (Id) ON DELETE CASCADE,
  Amount INT, CONSTRAINT FK_Orders_Self FOREIGN KEY (Amount) REFERENCES Orders (OrderId) ON UPDATE SET NULL);
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 40)
INSERT INTO People SELECT n, 'name ' || n, CASE WHEN n % 5 = 0 THEN NULL ELSE n * 3 END,
  CASE WHEN n = 7 THEN replace(hex(zeroblob(500)), '00', 'xy') ELSE 'note ' || n END,
  CASE WHEN n % 3 = 0 THEN x'0102' END FROM c;
INSERT INTO Orders VALUES (1, 1, NULL), (2, 2, 1), (3, 40, 2);
"

seed keys "
CREATE TABLE Parts (Code NVARCHAR(20) PRIMARY KEY, Line SMALLINT NOT NULL, Label TEXT) WITHOUT ROWID;
CREATE UNIQUE INDEX UX_Parts_Label ON Parts (Label DESC);
CREATE TABLE Stock (Bin INT, Code NCHAR(8) COLLATE NOCASE, Count INT,
  CONSTRAINT PK_Stock PRIMARY KEY (Bin DESC, Code)) WITHOUT ROWID;
CREATE TABLE Odd (Id INTEGER PRIMARY KEY DESC, v);
CREATE VIEW Cheap AS SELECT Code FROM Parts WHERE Line < 5;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 30)
INSERT INTO Parts SELECT printf('P%03d', n), n % 100, 'label ' || n FROM c;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 30)
INSERT INTO Stock SELECT n % 4, 'c' || n, n FROM c;
INSERT INTO Odd VALUES (5, 'a'), (3, 'b');
"

seed types "
CREATE TABLE AllTypes (
  b BIT, ti TINYINT, si SMALLINT, i INT, bi BIGINT, r REAL, f FLOAT, m MONEY, n NUMERIC(10,2),
  dt DATETIME, d DATE, t TIME, g UNIQUEIDENTIFIER, nc NCHAR(5), nv NVARCHAR(10), nt NTEXT,
  bin BINARY(4), vb VARBINARY(8), img IMAGE, geo GEOMETRY, untyped, odd WEIRD STUFF(3));
INSERT INTO AllTypes VALUES (1, 255, -32768, 2147483647, 9223372036854775807, 1.5, -2.25e300, 12.34567,
  '123.455', '2024-02-29 13:05:09.123', '2024-02-29', '13:05:09', x'00112233445566778899AABBCCDDEEFF',
  'abc', 'hello, world', 'long text', x'01020304', x'0102', x'FF', x'00', 42, 'x');
INSERT INTO AllTypes VALUES (2, 256, 40000, 1e10, 1.5, 'text', 3.4e39, -0.00005, '-0.005',
  'not a date', '2023-02-30', '25:00:00', '{00112233-4455-6677-8899-AABBCCDDEEFF}', 'toolongvalue',
  x'C3A9', 12, 'text', x'00010203040506070809', NULL, NULL, x'80', 2.5);
INSERT INTO AllTypes VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2460000.5, 1700000000,
  0.25, 'zz', NULL, 1e100, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
"

seed freelist "
PRAGMA auto_vacuum = INCREMENTAL;
CREATE TABLE Log (Id INTEGER PRIMARY KEY, At TEXT, Msg TEXT);
CREATE TABLE Scratch (x);
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 60)
INSERT INTO Log SELECT n, '2024-01-01 00:00:' || printf('%02d', n % 60), 'message ' || n FROM c;
INSERT INTO Scratch SELECT hex(zeroblob(100)) FROM Log WHERE Id <= 20;
DELETE FROM Log WHERE Id BETWEEN 10 AND 40;
DROP TABLE Scratch;
"

seed sparse "
CREATE TABLE Sparse (Id INTEGER PRIMARY KEY, v TEXT);
CREATE TABLE Named (rowid TEXT, oid TEXT, _rowid_ TEXT, x);
CREATE TABLE Empty (a INT, b TEXT);
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 150)
INSERT INTO Sparse SELECT n * n * 7 - 500, 'v' || n FROM c;
INSERT INTO Named VALUES ('a', 'b', 'c', 1), ('d', 'e', 'f', 2);
"

seed constraints "
CREATE TABLE \"Odd \"\"Name\"\"\" (
  [Key] INTEGER /* the key ) */ NOT NULL, \`Part\` NVARCHAR(8) COLLATE NOCASE -- a comment (
  , Total NUMERIC ( 12 , 3 ) CHECK (Total <> ')'), Twice INT AS (Key * 2),
  CONSTRAINT \"PK \"\"x\"\"\" PRIMARY KEY (Part, [Key]),
  CONSTRAINT FK_One FOREIGN KEY (Part, [Key]) REFERENCES Parent (A, B) ON DELETE SET DEFAULT ON UPDATE RESTRICT,
  FOREIGN KEY (Total) REFERENCES Parent ON DELETE NO ACTION
) WITHOUT ROWID;
CREATE TABLE Parent (A NVARCHAR(8), B INTEGER, PRIMARY KEY (A, B));
CREATE INDEX IX_Expr ON Parent (lower(A), B DESC);
INSERT INTO Parent VALUES ('a', 1), ('b', 2);
INSERT INTO \"Odd \"\"Name\"\"\" (Key, Part, Total) VALUES (1, 'a', 1.5), (2, 'b', NULL);
"

seed empty "
CREATE TABLE Blank (a);
"

# The pages of an encrypted file as the engine sees them once decrypted: 1024 bytes with 80 kept back at
# the end of each for the IV and the HMAC. The fuzz target encrypts such input before reading it with
# the key.
keyed_seed() {
  local name="$1" sql="$2"
  local tmp="$folder/.$name.tmp"
  rm -f "$tmp"
  printf 'PRAGMA page_size = 1024;\n%s\n' "$sql" | sqlite3 -batch -cmd ".filectrl reserve_bytes 80" "$tmp" > /dev/null
  mv "$tmp" "$folder/$name.sdf"
}

keyed_seed encrypted "
CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40) NOT NULL, Note TEXT);
CREATE INDEX IX_People_Name ON People (Name);
CREATE TABLE Codes (Code NVARCHAR(8) PRIMARY KEY, Label TEXT) WITHOUT ROWID;
CREATE VIRTUAL TABLE Places USING rtree(Id, MinX, MaxX);
CREATE VIRTUAL TABLE Notes USING fts4(Body);
CREATE VIEW Named AS SELECT upper(Name) AS Name FROM People;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 60)
INSERT INTO People SELECT n, 'name ' || n, CASE WHEN n = 7 THEN replace(hex(zeroblob(700)), '00', 'xy') END FROM c;
INSERT INTO Codes VALUES ('a', 'first'), ('b', 'second');
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 80)
INSERT INTO Places SELECT n, n, n + 2 FROM c;
INSERT INTO Notes VALUES ('some words'), ('more words');
"
