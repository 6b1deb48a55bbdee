#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"

class CTableCursor;

// A stand-in provider for the tests that must see exactly what the program hands the provider:
// it records every call, can be told to fail any step, and serves rows from memory. Registered
// under CLSID_QuilloryProvider by ScopedRecordingProvider.
namespace rec {

// A cell: null, an integer (written in the bound integer type) or a string.
using Cell = std::variant<std::monostate, long long, std::u16string>;
using Row = std::vector<Cell>;

struct FixtureColumn {
    std::u16string name; // empty with ordinal 0: the bookmark
    DBORDINAL ordinal;
    DBTYPE type;
    DBLENGTH size;
};

// Rows of a rowset; cell i of a row belongs to column i.
struct RowsetFixture {
    std::vector<FixtureColumn> columns;
    std::vector<Row> rows;
};

// A property as the provider received it.
struct RecordedProp {
    DBPROPID id;
    DBPROPOPTIONS options;
    DBID colid;
    VARTYPE vt;
    std::u16string text;  // VT_BSTR
    VARIANT_BOOL boolVal; // VT_BOOL
};

struct RecordedSet {
    GUID guid;
    std::vector<RecordedProp> props;
};

struct RecordedRestriction {
    VARTYPE vt;
    std::u16string text;
};

struct RecordedAccessor {
    std::vector<DBBINDING> bindings; // pObject kept only as "had one" (pObject non-null) + its iid
    std::vector<IID> objectIids;     // per binding: the object's iid, GUID_NULL without object
    DBLENGTH rowSize;
    HRESULT result;
};

// A table definition to hand out from GetTableDefinition.
struct DefProp {
    DBPROPID id;
    VARIANT value; // copied with VariantCopy; strings in it are the test's
};
struct DefColumn {
    std::u16string name;
    DBTYPE type;
    DBLENGTH size;
    BYTE precision;
    BYTE scale;
    std::vector<DefProp> columnProps; // put in a DBPROPSET_COLUMN set
    bool extraSet;                    // also add a set of another GUID holding the same properties
};
struct DefConstraint {
    std::u16string name;
    DBCONSTRAINTTYPE type;
    std::vector<std::u16string> columns;
    std::u16string referencedTable;
    std::vector<std::u16string> referencedColumns;
    DBUPDELRULE updateRule;
    DBUPDELRULE deleteRule;
};
struct TableDef {
    std::vector<DefColumn> columns;
    std::vector<DefConstraint> constraints;
    bool tableProps; // also hand out a table-level property set with a string value
};

struct Recording {
    // Calls in order, e.g. "CoCreateInstance", "QI IDBProperties", "SetProperties", "Initialize",
    // "CreateSession", "destroy session 1", "GetNextRows 3", "RestartPosition", "GetData".
    std::vector<std::string> events;
    // Results to return instead of succeeding, by operation name as in events ("CoCreateInstance",
    // "QI IDBProperties", "SetProperties", "Initialize", "CreateSession", "OpenRowset", "GetRowset",
    // "GetTableDefinition", "GetColumnInfo", "RestartPosition", "GetData"); CreateAccessor by call
    // number: "CreateAccessor 2" is the second call.
    std::map<std::string, HRESULT> failures;

    std::vector<RecordedSet> dataSourceProperties; // what SetProperties received
    GUID schema = GUID_NULL;                       // last GetRowset
    std::vector<RecordedRestriction> restrictions; // last GetRowset
    IID schemaRiid = GUID_NULL;
    std::u16string openedTable; // last OpenRowset
    bool openedWithIndex = false;
    IID openRiid = GUID_NULL;
    ULONG openSetCount = 0;
    std::vector<RecordedSet> rowsetProperties; // what OpenRowset received
    std::u16string definedTable;               // last GetTableDefinition
    std::vector<RecordedAccessor> accessors;   // every CreateAccessor call

    RowsetFixture tables;  // served for DBSCHEMA_TABLES
    RowsetFixture indexes; // served for DBSCHEMA_INDEXES
    RowsetFixture table;   // served by OpenRowset
    TableDef definition;

    int createAccessorCalls = 0;
    int liveObjects = 0;   // data sources, sessions and rowsets not yet destroyed
    int heldRows = 0;      // row handles handed out and not released
    int liveAccessors = 0; // accessors created and not released
    int nextObjectId = 1;
};

// A case of a table of failures: the operation told to fail, by its name in Recording::failures,
// and the result it is told to return.
struct FailingCallCase {
    const char* name;
    std::string failing;
    HRESULT result;
};

// The recording of the test that runs.
Recording& Rec();

// Registers the recording provider (and a fresh recording) for its lifetime; restores the factory
// that was registered before.
class ScopedRecordingProvider {
public:
    ScopedRecordingProvider();
    ~ScopedRecordingProvider();
    ScopedRecordingProvider(const ScopedRecordingProvider&) = delete;
    ScopedRecordingProvider& operator=(const ScopedRecordingProvider&) = delete;

private:
    ClassFactoryFn m_previous;
};

// A connection opened on the recording provider, with a session: what the readers and the cursor
// are given in the program.
class RecordingSession {
public:
    RecordingSession();
    IOpenRowset** Session() { return m_connection.GetSession(); }

private:
    ScopedRecordingProvider m_provider;
    CDbConnection m_connection;
};

// A recording rowset over fixture, not tied to any session; the caller owns the reference.
IRowset* CreateRowset(const RowsetFixture& fixture);

// The events whose text starts with one of the prefixes.
std::vector<std::string> EventsStartingWith(const std::vector<std::string>& prefixes);

// A row of the TABLES rowset naming one table.
Row TableRow(const std::u16string& name, const std::u16string& type = u"TABLE");
// A row of the INDEXES rowset: one key column of one index.
Row IndexRow(const std::u16string& index, VARIANT_BOOL primaryKey, VARIANT_BOOL unique, const std::u16string& column,
             SHORT collation);
// The column descriptions of the TABLES (6 columns) and INDEXES (24 columns) rowsets.
std::vector<FixtureColumn> TablesColumns();
std::vector<FixtureColumn> IndexesColumns();

// A table of count rows: the bookmark, then "n" (I4) holding each row's number from 0; with
// labelled, then "label" (WSTR of 20) holding "row <n>".
RowsetFixture NumberedTable(int count, bool labelled = false);
// The number in the cursor's row buffer when it reads a numbered table: the row it read last.
LONG RowInBuffer(const CTableCursor& cursor);

} // namespace rec
