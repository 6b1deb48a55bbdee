#pragma once

#include <unordered_map>
#include <vector>

#include "platform/oledb/OleDb.h"

// The length and status parts of a binding are 32-bit words in the consumer's row buffer.
constexpr DBLENGTH kLengthPartBytes = sizeof(ULONG);
constexpr DBLENGTH kStatusPartBytes = sizeof(DBSTATUS);

// One accessor: the consumer's bindings, copied when it was created.
struct Accessor {
    std::vector<DBBINDING> bindings; // pObject is null in the copies; a DBTYPE_IUNKNOWN binding is a stream
    bool readsRow = false;           // some binding names a column other than the bookmark
    DBREFCOUNT refs = 1;
};

// The accessors created on one rowset, by handle. Every binding is checked when the accessor is made,
// so that reading a row later needs no checks of its own.
class AccessorTable {
public:
    // The IAccessor::CreateAccessor checks: DBACCESSOR_ROWDATA only; each binding's ordinal within
    // [firstOrdinal, firstOrdinal + columnCount), its parts, a type we convert to (or a stream of
    // IID_ISequentialStream), and every bound part inside cbRowSize when it is not 0. A bad binding
    // gives DB_E_ERRORSOCCURRED, with every binding's DBBINDSTATUS in rgStatus when it is given.
    HRESULT Create(DBACCESSORFLAGS flags, DBCOUNTITEM cBindings, const DBBINDING rgBindings[], DBLENGTH cbRowSize,
                   DBORDINAL firstOrdinal, DBORDINAL columnCount, HACCESSOR* phAccessor, DBBINDSTATUS rgStatus[]);

    // Drops one reference; the accessor goes at zero. *pcRefCount (optional) gets the references left.
    HRESULT Release(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount);

    // The accessor, or null for a handle this table did not give out (or that was released). The
    // pointer stays valid until the accessor is released.
    const Accessor* Find(HACCESSOR hAccessor) const;

private:
    std::unordered_map<HACCESSOR, Accessor> m_accessors;
    HACCESSOR m_nextHandle = 1;
};
