#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

// OLE DB structures and constants. Counts and offsets are pointer-sized, as on every 64-bit OLE DB
// platform; the row buffer layouts the program builds do not depend on these sizes.

using DBTYPE = WORD;
using DBKIND = DWORD;
using DBPROPID = DWORD;
using DBPROPOPTIONS = DWORD;
using DBPROPSTATUS = DWORD;
using DBORDINAL = ULONG_PTR;
using DBLENGTH = ULONG_PTR;
using DBBYTEOFFSET = ULONG_PTR;
using DBCOUNTITEM = ULONG_PTR;
using DBROWCOUNT = LONG_PTR;
using DBROWOFFSET = LONG_PTR;
using DBREFCOUNT = ULONG;
using DBCOLUMNFLAGS = DWORD;
using DBPART = DWORD;
using DBMEMOWNER = DWORD;
using DBPARAMIO = DWORD;
using DBACCESSORFLAGS = DWORD;
using DBBINDSTATUS = DWORD;
using DBSTATUS = DWORD;
using DBROWOPTIONS = DWORD;
using DBROWSTATUS = DWORD;
using DBCONSTRAINTTYPE = DWORD;
using DBUPDELRULE = DWORD;
using DBMATCHTYPE = DWORD;
using DBDEFERRABILITY = DWORD;
using HROW = ULONG_PTR;
using HACCESSOR = ULONG_PTR;
using HCHAPTER = ULONG_PTR;

constexpr HCHAPTER DB_NULL_HCHAPTER = 0;
constexpr HACCESSOR DB_NULL_HACCESSOR = 0;

// Type numbers. The modifier bits combine with a base type.
enum DBTYPEENUM : DBTYPE {
    DBTYPE_EMPTY = 0,
    DBTYPE_NULL = 1,
    DBTYPE_I2 = 2,
    DBTYPE_I4 = 3,
    DBTYPE_R4 = 4,
    DBTYPE_R8 = 5,
    DBTYPE_CY = 6,
    DBTYPE_DATE = 7,
    DBTYPE_BSTR = 8,
    DBTYPE_IDISPATCH = 9,
    DBTYPE_ERROR = 10,
    DBTYPE_BOOL = 11,
    DBTYPE_VARIANT = 12,
    DBTYPE_IUNKNOWN = 13,
    DBTYPE_DECIMAL = 14,
    DBTYPE_I1 = 16,
    DBTYPE_UI1 = 17,
    DBTYPE_UI2 = 18,
    DBTYPE_UI4 = 19,
    DBTYPE_I8 = 20,
    DBTYPE_UI8 = 21,
    DBTYPE_GUID = 72,
    DBTYPE_BYTES = 128,
    DBTYPE_STR = 129,
    DBTYPE_WSTR = 130,
    DBTYPE_NUMERIC = 131,
    DBTYPE_UDT = 132,
    DBTYPE_DBDATE = 133,
    DBTYPE_DBTIME = 134,
    DBTYPE_DBTIMESTAMP = 135,
    DBTYPE_VECTOR = 0x1000,
    DBTYPE_ARRAY = 0x2000,
    DBTYPE_BYREF = 0x4000,
};

enum DBKINDENUM : DBKIND {
    DBKIND_GUID_NAME = 0,
    DBKIND_GUID_PROPID = 1,
    DBKIND_NAME = 2,
    DBKIND_PGUID_NAME = 3,
    DBKIND_PGUID_PROPID = 4,
    DBKIND_PROPID = 5,
    DBKIND_GUID = 6,
};

// Identifies a table, index, column or constraint. For DBKIND_NAME only uName.pwszName is used; its
// owner is whoever built the DBID (for provider output, the string buffer handed back with it).
struct DBID {
    union {
        GUID guid;
        GUID* pguid;
    } uGuid;
    DBKIND eKind;
    union {
        LPOLESTR pwszName;
        ULONG ulPropid;
    } uName;
};

extern const DBID DB_NULLID;

// One property of a property set. dwStatus is written by the provider.
struct DBPROP {
    DBPROPID dwPropertyID;
    DBPROPOPTIONS dwOptions; // DBPROPOPTIONS_REQUIRED or DBPROPOPTIONS_OPTIONAL
    DBPROPSTATUS dwStatus;   // output of SetProperties and OpenRowset
    DBID colid;              // DB_NULLID: the property applies to every column
    VARIANT vValue;          // owned by the set's owner
};

// A group of properties of one property-set GUID. The array and the values belong to whoever
// built the set.
struct DBPROPSET {
    DBPROP* rgProperties;
    ULONG cProperties;
    GUID guidPropertySet;
};

// The properties of one property-set GUID that a caller asks for; the caller keeps the array.
struct DBPROPIDSET {
    DBPROPID* rgPropertyIDs;
    ULONG cPropertyIDs;
    GUID guidPropertySet;
};

constexpr DBPROPOPTIONS DBPROPOPTIONS_REQUIRED = 0;
constexpr DBPROPOPTIONS DBPROPOPTIONS_OPTIONAL = 1;

enum DBPROPSTATUSENUM : DBPROPSTATUS {
    DBPROPSTATUS_OK = 0,
    DBPROPSTATUS_NOTSUPPORTED = 1,
    DBPROPSTATUS_BADVALUE = 2,
    DBPROPSTATUS_BADOPTION = 3,
    DBPROPSTATUS_BADCOLUMN = 4,
    DBPROPSTATUS_NOTALLSETTABLE = 5,
    DBPROPSTATUS_NOTSETTABLE = 6,
    DBPROPSTATUS_NOTSET = 7,
    DBPROPSTATUS_CONFLICTING = 8,
};

// Initialisation properties.
constexpr DBPROPID DBPROP_INIT_DATASOURCE = 0x3B;
// The provider's own initialisation properties, in DBPROPSET_PROVIDERINIT.
constexpr DBPROPID DBPROP_PROVIDER_PASSWORD = 0x71;
constexpr DBPROPID DBPROP_PROVIDER_ENCRYPT = 0x72;
// The provider's own rowset properties, in DBPROPSET_PROVIDERROWSET.
// VT_UI8, read only: the version of the file's data that the row fetched last was read from. It
// changes when the provider found the file changed (another program wrote it, or it was replaced)
// and forgot what it had learnt of it: rows fetched before and after then come from different data,
// and their positions and the count may no longer agree.
constexpr DBPROPID DBPROP_PROVIDER_DATAVERSION = 0x75;

// Rowset properties.
constexpr DBPROPID DBPROP_BOOKMARKS = 0x0E;
constexpr DBPROPID DBPROP_CANFETCHBACKWARDS = 0x12;
constexpr DBPROPID DBPROP_OTHERINSERT = 0x57;
constexpr DBPROPID DBPROP_OTHERUPDATEDELETE = 0x58;
constexpr DBPROPID DBPROP_OWNINSERT = 0x59;
constexpr DBPROPID DBPROP_OWNUPDATEDELETE = 0x5A;
constexpr DBPROPID DBPROP_QUICKRESTART = 0x63;

// Column properties, in DBPROPSET_COLUMN.
constexpr DBPROPID DBPROP_COL_AUTOINCREMENT = 0x1A;
constexpr DBPROPID DBPROP_COL_NULLABLE = 0x1D;
constexpr DBPROPID DBPROP_COL_FIXEDLENGTH = 0xA7;
constexpr DBPROPID DBPROP_COL_ISLONG = 0x119;
constexpr DBPROPID DBPROP_COL_SEED = 0x11A;
constexpr DBPROPID DBPROP_COL_INCREMENT = 0x11B;

enum DBCOLUMNFLAGSENUM : DBCOLUMNFLAGS {
    DBCOLUMNFLAGS_ISBOOKMARK = 0x1,
    DBCOLUMNFLAGS_MAYDEFER = 0x2,
    DBCOLUMNFLAGS_WRITE = 0x4,
    DBCOLUMNFLAGS_WRITEUNKNOWN = 0x8,
    DBCOLUMNFLAGS_ISFIXEDLENGTH = 0x10,
    DBCOLUMNFLAGS_ISNULLABLE = 0x20,
    DBCOLUMNFLAGS_MAYBENULL = 0x40,
    DBCOLUMNFLAGS_ISLONG = 0x80,
    DBCOLUMNFLAGS_ISROWID = 0x100,
};

// The description of one column of a rowset, as IColumnsInfo::GetColumnInfo returns it. pwszName
// points into the string buffer returned with the array.
struct DBCOLUMNINFO {
    LPOLESTR pwszName;  // null for the bookmark column
    void* pTypeInfo;    // always null from the provider
    DBORDINAL iOrdinal; // 0 for the bookmark column, then 1, 2, ...
    DBCOLUMNFLAGS dwFlags;
    DBLENGTH ulColumnSize; // characters for string types, bytes for the others
    DBTYPE wType;
    BYTE bPrecision;
    BYTE bScale;
    DBID columnid;
};

// Asks for a value as a COM object (a stream for long values).
struct DBOBJECT {
    DWORD dwFlags; // STGM_READ
    IID iid;       // IID_ISequentialStream
};

constexpr DWORD STGM_READ = 0;

enum DBPARTENUM : DBPART {
    DBPART_VALUE = 0x1,
    DBPART_LENGTH = 0x2,
    DBPART_STATUS = 0x4,
};

constexpr DBMEMOWNER DBMEMOWNER_CLIENTOWNED = 0;
constexpr DBMEMOWNER DBMEMOWNER_PROVIDEROWNED = 1;
constexpr DBPARAMIO DBPARAMIO_NOTPARAM = 0;
constexpr DBACCESSORFLAGS DBACCESSOR_ROWDATA = 0x2;

// Where one column's value, length and status go in the consumer's row buffer. Offsets are in
// bytes from the start of the buffer; a part is written only when dwPart names it.
struct DBBINDING {
    DBORDINAL iOrdinal;
    DBBYTEOFFSET obValue;
    DBBYTEOFFSET obLength; // the length part: a 32-bit byte count
    DBBYTEOFFSET obStatus; // the status part: a 32-bit DBSTATUS
    void* pTypeInfo;       // unused, null
    DBOBJECT* pObject;     // non-null for an object (stream) binding; owned by the consumer
    void* pBindExt;        // unused, null
    DBPART dwPart;
    DBMEMOWNER dwMemOwner;
    DBPARAMIO eParamIO;
    DBLENGTH cbMaxLen; // room for the value in bytes
    DWORD dwFlags;
    DBTYPE wType;
    BYTE bPrecision;
    BYTE bScale;
};

enum DBSTATUSENUM : DBSTATUS {
    DBSTATUS_S_OK = 0,
    DBSTATUS_E_BADACCESSOR = 1,
    DBSTATUS_E_CANTCONVERTVALUE = 2,
    DBSTATUS_S_ISNULL = 3,
    DBSTATUS_S_TRUNCATED = 4,
    DBSTATUS_E_SIGNMISMATCH = 5,
    DBSTATUS_E_DATAOVERFLOW = 6,
    DBSTATUS_E_CANTCREATE = 7,
    DBSTATUS_E_UNAVAILABLE = 8,
};

enum DBROWSTATUSENUM : DBROWSTATUS {
    DBROWSTATUS_S_OK = 0,
    DBROWSTATUS_E_INVALID = 12,
};

enum DBBINDSTATUSENUM : DBBINDSTATUS {
    DBBINDSTATUS_OK = 0,
    DBBINDSTATUS_BADORDINAL = 1,
    DBBINDSTATUS_UNSUPPORTEDCONVERSION = 2,
    DBBINDSTATUS_BADBINDINFO = 3,
};

// The definition of one column of a table, as ITableCreation::GetTableDefinition returns it.
struct DBCOLUMNDESC {
    LPOLESTR pwszTypeName; // the declared type, in the string buffer; may be null
    void* pTypeInfo;       // null
    DBPROPSET* rgPropertySets;
    CLSID* pclsid; // null
    ULONG cPropertySets;
    DBLENGTH ulColumnSize;
    DBID dbcid; // the column's name
    DBTYPE wType;
    BYTE bPrecision;
    BYTE bScale;
};

enum DBCONSTRAINTTYPEENUM : DBCONSTRAINTTYPE {
    DBCONSTRAINTTYPE_UNIQUE = 0,
    DBCONSTRAINTTYPE_FOREIGNKEY = 1,
    DBCONSTRAINTTYPE_PRIMARYKEY = 2,
    DBCONSTRAINTTYPE_CHECK = 3,
};

enum DBUPDELRULEENUM : DBUPDELRULE {
    DBUPDELRULE_NOACTION = 0,
    DBUPDELRULE_CASCADE = 1,
    DBUPDELRULE_SETNULL = 2,
    DBUPDELRULE_SETDEFAULT = 3,
};

constexpr DBMATCHTYPE DBMATCHTYPE_NONE = 2;
constexpr DBDEFERRABILITY DBDEFERRABILITY_NOTDEFERRABLE = 0;

// A table constraint. Every array and name belongs to the GetTableDefinition caller.
struct DBCONSTRAINTDESC {
    DBID* pConstraintID;
    DBCONSTRAINTTYPE ConstraintType;
    DBORDINAL cColumns;
    DBID* rgColumnList; // the constrained columns, in key order
    DBID* pReferencedTableID;
    DBORDINAL cForeignKeyColumns;
    DBID* rgForeignKeyColumnList; // the referenced columns, paired with rgColumnList
    OLECHAR* pwszConstraintText;
    DBUPDELRULE UpdateRule;
    DBUPDELRULE DeleteRule;
    DBMATCHTYPE MatchType;
    DBDEFERRABILITY Deferrability;
    DBCOUNTITEM cReserved;
    DBPROPSET* rgReserved;
};

// Value layouts of the fixed-size types.
struct DBDATE {
    SHORT year;
    USHORT month;
    USHORT day;
};

struct DBTIME {
    USHORT hour;
    USHORT minute;
    USHORT second;
};

struct DBTIMESTAMP {
    SHORT year;
    USHORT month;
    USHORT day;
    USHORT hour;
    USHORT minute;
    USHORT second;
    ULONG fraction; // billionths of a second
};

// A fixed-point number: val is the unsigned magnitude in little-endian order, sign 1 for positive.
struct DB_NUMERIC {
    BYTE precision;
    BYTE scale;
    BYTE sign;
    BYTE val[16];
};

// Money: the value times 10000.
union CY {
    LONGLONG int64;
};

// Days since 30 December 1899, the fraction being the time of day.
using DATE = double;

static_assert(sizeof(DBDATE) == 6 && sizeof(DBTIME) == 6 && sizeof(DBTIMESTAMP) == 16);
static_assert(sizeof(DB_NUMERIC) == 19 && sizeof(CY) == 8);
