/*
 * Defines the ids by which interfaces, property sets, schema rowsets and the provider class are
 * told apart, most of them built from three leading fields and one common tail.
 */
#include "platform/oledb/OleDb.h"

namespace {
constexpr BYTE kOleDbTail[8] = {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d};

// Being constexpr, it lets the ids be constants before any dynamic initialiser runs. The tail is
// spelled out byte by byte because an array cannot initialise an array member.
constexpr GUID OleDbGuid(DWORD data1, WORD data2, WORD data3)
{
    return {data1,
            data2,
            data3,
            {kOleDbTail[0], kOleDbTail[1], kOleDbTail[2], kOleDbTail[3], kOleDbTail[4], kOleDbTail[5], kOleDbTail[6],
             kOleDbTail[7]}};
}
} // namespace

// Gives 0c733a8b-2a1c-11ce-ade5-00aa0044773d. The extern declarations in OleDb.h give these const
// objects external linkage; without them each would be local to this file.
const IID IID_IDBInitialize = OleDbGuid(0x0c733a8b, 0x2a1c, 0x11ce);
const IID IID_IDBProperties = OleDbGuid(0x0c733a8a, 0x2a1c, 0x11ce);
const IID IID_IDBCreateSession = OleDbGuid(0x0c733a5d, 0x2a1c, 0x11ce);
const IID IID_IOpenRowset = OleDbGuid(0x0c733a69, 0x2a1c, 0x11ce);
const IID IID_IDBSchemaRowset = OleDbGuid(0x0c733a7b, 0x2a1c, 0x11ce);
const IID IID_ITableCreation = OleDbGuid(0x0c733abc, 0x2a1c, 0x11ce);
const IID IID_IColumnsInfo = OleDbGuid(0x0c733a11, 0x2a1c, 0x11ce);
const IID IID_IAccessor = OleDbGuid(0x0c733a8c, 0x2a1c, 0x11ce);
const IID IID_IRowset = OleDbGuid(0x0c733a7c, 0x2a1c, 0x11ce);

const GUID DBPROPSET_DBINIT = OleDbGuid(0xc8b522bc, 0x5cf3, 0x11ce);
const GUID DBPROPSET_ROWSET = OleDbGuid(0xc8b522be, 0x5cf3, 0x11ce);
const GUID DBPROPSET_COLUMN = OleDbGuid(0xc8b522b9, 0x5cf3, 0x11ce);
const GUID DBSCHEMA_TABLES = OleDbGuid(0xc8b52229, 0x5cf3, 0x11ce);
const GUID DBSCHEMA_INDEXES = OleDbGuid(0xc8b5221e, 0x5cf3, 0x11ce);

// Written in full because these do not end in the common tail.
const GUID DBSCHEMA_PROVIDER_OBJECTS = {0x5d0c7a41, 0x9b2e, 0x4c17, {0xa6, 0x3f, 0x81, 0x4e, 0x2d, 0x90, 0xc5, 0x7b}};
const GUID DBPROPSET_PROVIDERINIT = {0x2b9ab5ba, 0x4f6c, 0x4ddd, {0xbf, 0x18, 0x24, 0xdd, 0x4b, 0xd4, 0x18, 0x48}};
const CLSID CLSID_QuilloryProvider = {0x76a85b2e, 0x9de0, 0x4ded, {0x8e, 0x69, 0x4d, 0xef, 0xdb, 0x9c, 0x09, 0x17}};

// All zero, so eKind reads as DBKIND_GUID_NAME, with a zero GUID and a null name.
const DBID DB_NULLID = {};
