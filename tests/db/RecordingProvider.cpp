#include "RecordingProvider.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/TableCursor.h"

namespace rec {

namespace {

// Shared by all the objects below without a lock, so the calls have to come from one thread at a
// time.
Recording g_recording;

// Compares ids by value. An interface missing from the table gives "unknown", so all such queries
// share the event and the failure key "QI unknown".
std::string InterfaceName(REFIID riid)
{
    struct Named {
        const IID* iid;
        const char* name;
    };
    static const Named names[] = {
        {&IID_IUnknown, "IUnknown"},
        {&IID_IDBInitialize, "IDBInitialize"},
        {&IID_IDBProperties, "IDBProperties"},
        {&IID_IDBCreateSession, "IDBCreateSession"},
        {&IID_IOpenRowset, "IOpenRowset"},
        {&IID_IDBSchemaRowset, "IDBSchemaRowset"},
        {&IID_ITableCreation, "ITableCreation"},
        {&IID_IColumnsInfo, "IColumnsInfo"},
        {&IID_IAccessor, "IAccessor"},
        {&IID_IRowset, "IRowset"},
    };
    for (const Named& n : names)
        if (*n.iid == riid)
            return n.name;
    return "unknown";
}

void Event(const std::string& text)
{
    g_recording.events.push_back(text);
}

// The configured failure of an operation, or S_OK.
HRESULT Failure(const std::string& operation)
{
    // Uses find rather than operator[], so asking about an operation does not add an entry to the
    // test's map.
    auto it = g_recording.failures.find(operation);
    return it == g_recording.failures.end() ? S_OK : it->second;
}

// Copies strings out of the property variants, because the caller may free them once the call
// returns. The colid is copied as it stands, so a name pointer inside it still refers to the
// caller's memory.
std::vector<RecordedSet> CopySets(ULONG count, const DBPROPSET* sets)
{
    std::vector<RecordedSet> copy;
    for (ULONG s = 0; s < count; ++s) {
        RecordedSet set{sets[s].guidPropertySet, {}};
        for (ULONG p = 0; p < sets[s].cProperties; ++p) {
            const DBPROP& prop = sets[s].rgProperties[p];
            RecordedProp r{prop.dwPropertyID, prop.dwOptions, prop.colid, prop.vValue.vt, {}, 0};
            // A null BSTR leaves the text empty; vt still tells the test that a string was passed.
            // Of the other types except VT_BOOL, just the type is kept, not the value.
            if (prop.vValue.vt == VT_BSTR && prop.vValue.bstrVal)
                r.text = prop.vValue.bstrVal;
            if (prop.vValue.vt == VT_BOOL)
                r.boolVal = prop.vValue.boolVal;
            set.props.push_back(r);
        }
        copy.push_back(set);
    }
    return copy;
}

// Reference counting shared by the recording objects; each logs its destruction.
class Counted {
protected:
    // Ids run across all kinds of objects within one recording, so "destroy" events can tell two
    // rowsets apart. The kind pointer is stored, not copied, hence the string literals.
    explicit Counted(const char* kind) : m_kind(kind), m_id(g_recording.nextObjectId++) { ++g_recording.liveObjects; }
    // Virtual, so that the delete in DoRelease destroys the whole derived object. It writes to the
    // current recording: an object that outlives a reset would lower the new recording's live
    // count.
    virtual ~Counted()
    {
        --g_recording.liveObjects;
        Event(std::string("destroy ") + m_kind + " " + std::to_string(m_id));
    }
    ULONG DoAddRef() { return ++m_refs; }
    // QueryInterface as every recording object answers it: recorded, failed when the test says so,
    // otherwise the offered interface whose id is riid (IUnknown: the first one).
    struct Offer {
        const IID* iid;
        void* pointer;
    };
    HRESULT DoQueryInterface(REFIID riid, void** ppv, std::initializer_list<Offer> interfaces)
    {
        *ppv = nullptr;
        const std::string name = InterfaceName(riid);
        Event("QI " + name);
        if (HRESULT hr = Failure("QI " + name); FAILED(hr))
            return hr;
        // IUnknown gets the first offer on each query, which keeps the COM rule that an object has
        // one IUnknown pointer to compare for identity. The list must therefore not be empty.
        const Offer* answer = riid == IID_IUnknown ? interfaces.begin() : nullptr;
        for (const Offer& offer : interfaces)
            if (!answer && riid == *offer.iid)
                answer = &offer;
        if (!answer)
            return E_NOINTERFACE;
        *ppv = answer->pointer;
        // The pointer handed out carries its own reference, which the caller has to release.
        DoAddRef();
        return S_OK;
    }
    ULONG DoRelease()
    {
        // The count is kept in a local because m_refs is gone after the delete.
        ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

private:
    const char* m_kind;
    int m_id;
    // Starts at 1: the creator holds the first reference, so a new object can be handed out
    // without AddRef.
    ULONG m_refs = 1;
};

// Serves one fixture through three interfaces that share position, held rows and accessors. The
// usual path is CreateAccessor, then GetNextRows for a row handle, GetData with both handles, and
// ReleaseRows. It keeps no reference to the session that made it.
class Rowset final : public IRowset, public IAccessor, public IColumnsInfo, private Counted {
public:
    // Takes the fixture by value, so a test can change the recording's fixture afterwards without
    // affecting a rowset already open.
    explicit Rowset(RowsetFixture fixture) : Counted("rowset"), m_fixture(std::move(fixture)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Each interface is a separate base at its own address, so the cast must come before the
        // pointer becomes void*; passing plain this would give a wrong vtable.
        return DoQueryInterface(riid, ppv,
                                {{&IID_IRowset, static_cast<IRowset*>(this)},
                                 {&IID_IAccessor, static_cast<IAccessor*>(this)},
                                 {&IID_IColumnsInfo, static_cast<IColumnsInfo*>(this)}});
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // Returns two task-allocator blocks which the caller frees: the column array and one buffer
    // with all the names. Each pwszName points into that buffer, so the names must not be freed
    // one by one.
    HRESULT GetColumnInfo(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo, OLECHAR** ppStringsBuffer) override
    {
        Event("GetColumnInfo");
        *pcColumns = 0;
        *prgInfo = nullptr;
        *ppStringsBuffer = nullptr;
        if (HRESULT hr = Failure("GetColumnInfo"); FAILED(hr))
            return hr;
        // Counts a terminator per column. For the columns "" (bookmark) and "n" that is 1 + 2 = 3
        // characters; the bookmark's one stays unused, as it gets a null name instead.
        std::size_t chars = 0;
        for (const FixtureColumn& c : m_fixture.columns)
            chars += c.name.size() + 1;
        auto* info = static_cast<DBCOLUMNINFO*>(CoTaskMemAlloc(m_fixture.columns.size() * sizeof(DBCOLUMNINFO)));
        auto* names = static_cast<OLECHAR*>(CoTaskMemAlloc(chars * sizeof(OLECHAR)));
        OLECHAR* next = names;
        for (std::size_t i = 0; i < m_fixture.columns.size(); ++i) {
            const FixtureColumn& c = m_fixture.columns[i];
            DBCOLUMNINFO& e = info[i];
            // Clears the fields not set below, such as precision, scale and the flags of ordinary
            // columns.
            std::memset(&e, 0, sizeof e);
            if (c.ordinal == 0 && c.name.empty()) {
                e.pwszName = nullptr;
                e.dwFlags = DBCOLUMNFLAGS_ISBOOKMARK;
            } else {
                std::copy(c.name.begin(), c.name.end(), next);
                next[c.name.size()] = 0;
                e.pwszName = next;
                next += c.name.size() + 1;
            }
            e.iOrdinal = c.ordinal;
            e.ulColumnSize = c.size;
            e.wType = c.type;
            e.columnid.eKind = DBKIND_NAME;
            e.columnid.uName.pwszName = e.pwszName;
        }
        *pcColumns = m_fixture.columns.size();
        *prgInfo = info;
        *ppStringsBuffer = names;
        return S_OK;
    }

    // Records the bindings whether or not the call succeeds, then keeps them under a new handle
    // for GetData. The binding status array is not filled.
    HRESULT CreateAccessor(DBACCESSORFLAGS, DBCOUNTITEM cBindings, const DBBINDING rgBindings[], DBLENGTH cbRowSize,
                           HACCESSOR* phAccessor, DBBINDSTATUS[]) override
    {
        // The count lives in the recording, not in the rowset, so "CreateAccessor 2" means the
        // second call over all rowsets of the test.
        const int call = ++g_recording.createAccessorCalls;
        Event("CreateAccessor " + std::to_string(call));
        *phAccessor = DB_NULL_HACCESSOR;
        RecordedAccessor recorded{{}, {}, cbRowSize, S_OK};
        for (DBCOUNTITEM i = 0; i < cBindings; ++i) {
            recorded.bindings.push_back(rgBindings[i]);
            // The iid is copied now because pObject points to the caller's memory, which may be
            // gone when the test looks.
            recorded.objectIids.push_back(rgBindings[i].pObject ? rgBindings[i].pObject->iid : GUID_NULL);
        }
        HRESULT hr = Failure("CreateAccessor " + std::to_string(call));
        // Like a real provider, refuse a bound part that does not lie inside the row.
        for (DBCOUNTITEM i = 0; SUCCEEDED(hr) && i < cBindings; ++i) {
            const DBBINDING& b = rgBindings[i];
            // A row size of 0 states no limit to check against, so the bindings are accepted as
            // they are.
            if (cbRowSize == 0)
                break;
            // Ending exactly at the row's end is allowed: a value at offset 8 with cbMaxLen 4 fits
            // a row of 12 (12 > 12 is false) but not one of 11. Length and status count as 4 bytes
            // each.
            if (((b.dwPart & DBPART_VALUE) && b.obValue + b.cbMaxLen > cbRowSize) ||
                ((b.dwPart & DBPART_LENGTH) && b.obLength + 4 > cbRowSize) ||
                ((b.dwPart & DBPART_STATUS) && b.obStatus + 4 > cbRowSize))
                hr = DB_E_ERRORSOCCURRED;
        }
        recorded.result = hr;
        // Stores a copy, which must happen before the bindings are moved into m_accessors below.
        g_recording.accessors.push_back(recorded);
        if (FAILED(hr))
            return hr;
        const HACCESSOR handle = m_nextAccessor++;
        m_accessors[handle] = std::move(recorded.bindings);
        ++g_recording.liveAccessors;
        *phAccessor = handle;
        return S_OK;
    }

    // Accessors are not reference counted here: the first release removes the handle, and a second
    // one gets DB_E_BADACCESSORHANDLE without changing the live count. Configured failures are not
    // looked up.
    HRESULT ReleaseAccessor(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount) override
    {
        Event("ReleaseAccessor");
        if (pcRefCount)
            *pcRefCount = 0;
        if (m_accessors.erase(hAccessor) == 0)
            return DB_E_BADACCESSORHANDLE;
        --g_recording.liveAccessors;
        return S_OK;
    }

    // Fills the caller's buffer by the stored bindings of the accessor. Trouble with a single
    // column shows in that column's status part; the call itself still returns S_OK.
    HRESULT GetData(HROW hRow, HACCESSOR hAccessor, void* pData) override
    {
        Event("GetData");
        if (HRESULT hr = Failure("GetData"); FAILED(hr))
            return hr;
        // A handle maps to a row index only while the row is held, so reading after ReleaseRows
        // ends in DB_E_BADROWHANDLE.
        auto row = m_rows.find(hRow);
        if (row == m_rows.end())
            return DB_E_BADROWHANDLE;
        auto accessor = m_accessors.find(hAccessor);
        if (accessor == m_accessors.end())
            return DB_E_BADACCESSORHANDLE;
        for (const DBBINDING& b : accessor->second)
            WriteBinding(b, m_fixture.rows[row->second], static_cast<BYTE*>(pData));
        return S_OK;
    }

    // Skips lRowsOffset rows and hands out the next one. Configured failures are not looked up
    // here; the end of the rowset comes from the number of fixture rows.
    HRESULT GetNextRows(HCHAPTER, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows, DBCOUNTITEM* pcRowsObtained,
                        HROW** prghRows) override
    {
        Event("GetNextRows " + std::to_string(lRowsOffset));
        *pcRowsObtained = 0;
        // Supports single-row forward fetches into an array the caller supplies; the provider does
        // not allocate one.
        if (lRowsOffset < 0 || cRows != 1 || !*prghRows)
            return E_INVALIDARG;
        // With m_next at 1 and an offset of 3, the row at index 4 is returned and m_next becomes
        // 5.
        m_next += static_cast<std::size_t>(lRowsOffset);
        if (m_next >= m_fixture.rows.size()) {
            // Pulls the position back to the end, so repeated large skips cannot make it grow and
            // a later call still reports the end.
            m_next = m_fixture.rows.size();
            return DB_S_ENDOFROWSET;
        }
        // Each fetch gets a fresh handle, even for a row fetched before, so a stale handle cannot
        // match a newer fetch of the same rowset.
        const HROW handle = m_nextRow++;
        m_rows[handle] = m_next++;
        ++g_recording.heldRows;
        (*prghRows)[0] = handle;
        *pcRowsObtained = 1;
        return S_OK;
    }

    HRESULT ReleaseRows(DBCOUNTITEM cRows, const HROW rghRows[], DBROWOPTIONS[], DBREFCOUNT[], DBROWSTATUS[]) override
    {
        Event("ReleaseRows");
        // Unknown or repeated handles are passed over, so heldRows falls once per row really held.
        for (DBCOUNTITEM i = 0; i < cRows; ++i)
            if (m_rows.erase(rghRows[i]) != 0)
                --g_recording.heldRows;
        return S_OK;
    }

    HRESULT RestartPosition(HCHAPTER) override
    {
        Event("RestartPosition");
        if (HRESULT hr = Failure("RestartPosition"); FAILED(hr))
            return hr;
        // Moves just the read position: rows still held keep their handles and can still be read.
        m_next = 0;
        return S_OK;
    }

private:
    // Writes the parts that the binding asks for, at its offsets in data. For a null cell the
    // value bytes stay untouched and the length is 0.
    void WriteBinding(const DBBINDING& b, const Row& row, BYTE* data)
    {
        // Cells are found by distance from the first column's ordinal, so ordinals must be
        // consecutive. With a bookmark at 0, ordinal 1 is cell 1; in the TABLES columns, which
        // start at 1, ordinal 3 is cell 2.
        const DBORDINAL first = m_fixture.columns.empty() ? 0 : m_fixture.columns[0].ordinal;
        const DBORDINAL index = b.iOrdinal - first;
        // An ordinal past the row reads as null. So does one below the first: the unsigned
        // subtraction wraps to a huge index.
        const Cell cell = index < row.size() ? row[index] : Cell();
        const bool isNull = std::holds_alternative<std::monostate>(cell);
        DBSTATUS status = isNull ? DBSTATUS_S_ISNULL : DBSTATUS_S_OK;
        ULONG length = 0;
        if ((b.dwPart & DBPART_VALUE) && !isNull) {
            BYTE* value = data + b.obValue;
            if (const auto* text = std::get_if<std::u16string>(&cell)) {
                // Keeps one character for the terminator, and the test for 0 stops the subtraction
                // from wrapping. With cbMaxLen 8, room is 3, so "row 10" is written as "row" with
                // status truncated and length 12.
                const std::size_t room = b.cbMaxLen / 2 == 0 ? 0 : b.cbMaxLen / 2 - 1;
                const std::size_t chars = std::min(room, text->size());
                std::memcpy(value, text->data(), chars * 2);
                if (b.cbMaxLen >= 2)
                    std::memset(value + chars * 2, 0, 2);
                // Reports the full length in bytes without the terminator, even when the text was
                // cut, so a reader can tell how much room it needs.
                length = static_cast<ULONG>(text->size() * 2);
                if (chars < text->size())
                    status = DBSTATUS_S_TRUNCATED;
            } else {
                const long long number = std::get<long long>(cell);
                // The width follows from the bound type, not from cbMaxLen, so the binding must
                // leave that much room. For an unsupported type it stays 0 and nothing is copied.
                std::size_t width = 0;
                switch (b.wType) {
                case DBTYPE_UI1: width = 1; break;
                case DBTYPE_I2:
                case DBTYPE_UI2:
                case DBTYPE_BOOL: width = 2; break;
                case DBTYPE_I4:
                case DBTYPE_UI4: width = 4; break;
                case DBTYPE_I8:
                case DBTYPE_UI8: width = 8; break;
                default: status = DBSTATUS_E_CANTCONVERTVALUE; break;
                }
                // Cutting to the low bytes keeps negative values: -1 bound as DBTYPE_BOOL becomes
                // two 0xFF bytes, which is VARIANT_TRUE.
                std::memcpy(value, &number, width); // little-endian: the low bytes
                length = static_cast<ULONG>(width);
            }
        }
        // Copied bytewise, as the offsets in a row buffer need not be aligned.
        if (b.dwPart & DBPART_LENGTH)
            std::memcpy(data + b.obLength, &length, sizeof length);
        if (b.dwPart & DBPART_STATUS)
            std::memcpy(data + b.obStatus, &status, sizeof status);
    }

    RowsetFixture m_fixture;
    std::size_t m_next = 0;
    HROW m_nextRow = 101;
    HACCESSOR m_nextAccessor = 1;
    std::map<HROW, std::size_t> m_rows;
    std::map<HACCESSOR, std::vector<DBBINDING>> m_accessors;
};

// Builds the arrays of a table definition with the task allocator, as a provider hands them out.
class DefinitionBuilder {
public:
    // Adds up the size of all strings first, so that one buffer can hold them. Any string that
    // Copy writes must be counted here, since Copy does not check for the end. For the same reason
    // Columns and Constraints are each meant to run once per builder. The definition is held by
    // reference and must outlive the builder.
    explicit DefinitionBuilder(const TableDef& def) : m_def(def)
    {
        std::size_t chars = 0;
        auto count = [&](const std::u16string& s) { chars += s.size() + 1; };
        for (const DefColumn& c : def.columns)
            count(c.name);
        for (const DefConstraint& k : def.constraints) {
            count(k.name);
            count(k.referencedTable);
            for (const auto& s : k.columns)
                count(s);
            for (const auto& s : k.referencedColumns)
                count(s);
        }
        m_strings = static_cast<OLECHAR*>(CoTaskMemAlloc(chars * sizeof(OLECHAR)));
        m_next = m_strings;
    }

    // Gives the start of the buffer, not the write position. The ids made by the other methods
    // point into it, so the receiver has to keep it as long as it uses them.
    OLECHAR* Strings() const { return m_strings; }

    DBCOLUMNDESC* Columns()
    {
        auto* cols = static_cast<DBCOLUMNDESC*>(CoTaskMemAlloc(m_def.columns.size() * sizeof(DBCOLUMNDESC)));
        for (std::size_t i = 0; i < m_def.columns.size(); ++i) {
            const DefColumn& c = m_def.columns[i];
            DBCOLUMNDESC& d = cols[i];
            std::memset(&d, 0, sizeof d);
            d.dbcid = NameId(c.name);
            d.wType = c.type;
            d.ulColumnSize = c.size;
            d.bPrecision = c.precision;
            d.bScale = c.scale;
            // The count must match the sets filled in below: the DBPROPSET_COLUMN set, plus the
            // foreign one when extraSet is set.
            d.cPropertySets = c.extraSet ? 2 : 1;
            d.rgPropertySets = static_cast<DBPROPSET*>(CoTaskMemAlloc(d.cPropertySets * sizeof(DBPROPSET)));
            static const GUID kOtherSet = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
            // The other set comes first, so that a reader looking at the GUID has to skip it.
            ULONG s = 0;
            if (c.extraSet)
                d.rgPropertySets[s++] = PropSet(kOtherSet, c.columnProps, true);
            d.rgPropertySets[s++] = PropSet(DBPROPSET_COLUMN, c.columnProps, false);
        }
        return cols;
    }

    // Without table properties the count is 0 and the result null, so the receiver has nothing to
    // free.
    DBPROPSET* TableSets(ULONG& count)
    {
        count = 0;
        if (!m_def.tableProps)
            return nullptr;
        VARIANT text;
        VariantInit(&text);
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"table property");
        auto* sets = static_cast<DBPROPSET*>(CoTaskMemAlloc(sizeof(DBPROPSET)));
        sets[0] = PropSet(DBPROPSET_ROWSET, {{0x1234, text}}, false);
        // PropSet made its own copy of the string, so this one is released here and the receiver
        // frees the other.
        VariantClear(&text);
        count = 1;
        return sets;
    }

    DBCONSTRAINTDESC* Constraints()
    {
        auto* list =
            static_cast<DBCONSTRAINTDESC*>(CoTaskMemAlloc(m_def.constraints.size() * sizeof(DBCONSTRAINTDESC)));
        for (std::size_t i = 0; i < m_def.constraints.size(); ++i) {
            const DefConstraint& k = m_def.constraints[i];
            DBCONSTRAINTDESC& d = list[i];
            std::memset(&d, 0, sizeof d);
            d.pConstraintID = NewId(k.name);
            d.ConstraintType = k.type;
            d.cColumns = k.columns.size();
            d.rgColumnList = IdList(k.columns);
            // Other constraint types keep a null table id and an empty list from the memset. Their
            // referencedTable is still counted in the constructor, which just leaves spare room in
            // the buffer.
            if (k.type == DBCONSTRAINTTYPE_FOREIGNKEY) {
                d.pReferencedTableID = NewId(k.referencedTable);
                d.cForeignKeyColumns = k.referencedColumns.size();
                d.rgForeignKeyColumnList = IdList(k.referencedColumns);
            }
            d.UpdateRule = k.updateRule;
            d.DeleteRule = k.deleteRule;
            d.MatchType = DBMATCHTYPE_NONE;
        }
        return list;
    }

private:
    // Appends s with a terminator and moves the write position on: "ab" takes 3 characters. The
    // returned pointer belongs to the shared buffer and is not freed by itself.
    OLECHAR* Copy(const std::u16string& s)
    {
        OLECHAR* at = m_next;
        std::copy(s.begin(), s.end(), at);
        at[s.size()] = 0;
        m_next += s.size() + 1;
        return at;
    }
    DBID NameId(const std::u16string& s)
    {
        DBID id = {};
        id.eKind = DBKIND_NAME;
        id.uName.pwszName = Copy(s);
        return id;
    }
    // The DBID is a task-allocator block of its own, while its name lies in the shared buffer; the
    // receiver frees the two separately.
    DBID* NewId(const std::u16string& s)
    {
        auto* id = static_cast<DBID*>(CoTaskMemAlloc(sizeof(DBID)));
        *id = NameId(s);
        return id;
    }
    DBID* IdList(const std::vector<std::u16string>& names)
    {
        auto* ids = static_cast<DBID*>(CoTaskMemAlloc(names.size() * sizeof(DBID)));
        for (std::size_t i = 0; i < names.size(); ++i)
            ids[i] = NameId(names[i]);
        return ids;
    }
    // Deep-copies the properties, so each set owns its strings and can be cleared independently of
    // the test's definition. With scramble, TRUE becomes FALSE and an integer 5 becomes 1005;
    // other types are copied unchanged.
    static DBPROPSET PropSet(REFGUID guid, const std::vector<DefProp>& props, bool scramble)
    {
        DBPROPSET set{};
        set.guidPropertySet = guid;
        set.cProperties = static_cast<ULONG>(props.size());
        set.rgProperties = static_cast<DBPROP*>(CoTaskMemAlloc(props.size() * sizeof(DBPROP)));
        for (std::size_t i = 0; i < props.size(); ++i) {
            DBPROP& p = set.rgProperties[i];
            std::memset(&p, 0, sizeof p);
            p.dwPropertyID = props[i].id;
            // VariantCopy clears its destination first, so the destination has to be a valid
            // variant before the call.
            VariantInit(&p.vValue);
            VariantCopy(&p.vValue, &props[i].value);
            // In the foreign set every value is the opposite, so reading it would show.
            if (scramble && p.vValue.vt == VT_BOOL)
                p.vValue.boolVal = p.vValue.boolVal ? VARIANT_FALSE : VARIANT_TRUE;
            else if (scramble && p.vValue.vt == VT_I4)
                p.vValue.lVal += 1000;
        }
        return set;
    }

    const TableDef& m_def;
    OLECHAR* m_strings;
    OLECHAR* m_next;
};

class Session final : public IOpenRowset, public IDBSchemaRowset, public ITableCreation, private Counted {
public:
    Session() : Counted("session") {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return DoQueryInterface(riid, ppv,
                                {{&IID_IOpenRowset, static_cast<IOpenRowset*>(this)},
                                 {&IID_IDBSchemaRowset, static_cast<IDBSchemaRowset*>(this)},
                                 {&IID_ITableCreation, static_cast<ITableCreation*>(this)}});
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // Records its arguments before the failure lookup, so a test can check them on a failed open
    // too. The result is an IRowset pointer whatever riid asks for; riid is just recorded. The
    // cast picks one of the rowset's several IUnknown bases.
    HRESULT OpenRowset(IUnknown*, DBID* pTableID, DBID* pIndexID, REFIID riid, ULONG cPropertySets,
                       DBPROPSET rgPropertySets[], IUnknown** ppRowset) override
    {
        Event("OpenRowset");
        *ppRowset = nullptr;
        // The name is copied, and a missing id or name is recorded as an empty string.
        g_recording.openedTable = pTableID && pTableID->uName.pwszName ? pTableID->uName.pwszName : u"";
        g_recording.openedWithIndex = pIndexID != nullptr;
        g_recording.openRiid = riid;
        g_recording.openSetCount = cPropertySets;
        g_recording.rowsetProperties = CopySets(cPropertySets, rgPropertySets);
        if (HRESULT hr = Failure("OpenRowset"); FAILED(hr))
            return hr;
        *ppRowset = static_cast<IRowset*>(new Rowset(g_recording.table));
        return S_OK;
    }

    HRESULT GetRowset(IUnknown*, REFGUID rguidSchema, ULONG cRestrictions, const VARIANT rgRestrictions[], REFIID riid,
                      ULONG, DBPROPSET[], IUnknown** ppRowset) override
    {
        Event("GetRowset");
        *ppRowset = nullptr;
        g_recording.schema = rguidSchema;
        g_recording.schemaRiid = riid;
        g_recording.restrictions.clear();
        for (ULONG i = 0; i < cRestrictions; ++i) {
            RecordedRestriction r{rgRestrictions[i].vt, {}};
            if (r.vt == VT_BSTR && rgRestrictions[i].bstrVal)
                r.text = rgRestrictions[i].bstrVal;
            g_recording.restrictions.push_back(r);
        }
        if (HRESULT hr = Failure("GetRowset"); FAILED(hr))
            return hr;
        // Like a provider that offers only the standard rowsets.
        if (rguidSchema != DBSCHEMA_TABLES && rguidSchema != DBSCHEMA_INDEXES)
            return E_INVALIDARG;
        const RowsetFixture& fixture = rguidSchema == DBSCHEMA_TABLES ? g_recording.tables : g_recording.indexes;
        *ppRowset = static_cast<IRowset*>(new Rowset(fixture));
        return S_OK;
    }

    // Hands out the recording's one definition whatever table is named; the name is just recorded.
    // The outputs are zeroed before the failure lookup, so a failed call leaves nothing to free.
    HRESULT GetTableDefinition(DBID* pTableID, DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[],
                               ULONG* pcPropertySets, DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                               DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer) override
    {
        Event("GetTableDefinition");
        g_recording.definedTable = pTableID && pTableID->uName.pwszName ? pTableID->uName.pwszName : u"";
        *pcColumnDescs = 0;
        *prgColumnDescs = nullptr;
        *pcPropertySets = 0;
        *prgPropertySets = nullptr;
        *pcConstraintDescs = 0;
        *prgConstraintDescs = nullptr;
        *ppwszStringBuffer = nullptr;
        if (HRESULT hr = Failure("GetTableDefinition"); FAILED(hr))
            return hr;
        // Built after the failure lookup because its constructor already allocates the string
        // buffer, whose ownership passes to the caller with Strings.
        DefinitionBuilder builder(g_recording.definition);
        *pcColumnDescs = g_recording.definition.columns.size();
        *prgColumnDescs = builder.Columns();
        *prgPropertySets = builder.TableSets(*pcPropertySets);
        *pcConstraintDescs = static_cast<ULONG>(g_recording.definition.constraints.size());
        *prgConstraintDescs = builder.Constraints();
        *ppwszStringBuffer = builder.Strings();
        return S_OK;
    }
};

// Accepts its calls in any order: CreateSession does not check that Initialize ran. A test that
// cares about the order checks the events.
class DataSource final : public IDBInitialize, public IDBProperties, public IDBCreateSession, private Counted {
public:
    DataSource() : Counted("data source") {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return DoQueryInterface(riid, ppv,
                                {{&IID_IDBInitialize, static_cast<IDBInitialize*>(this)},
                                 {&IID_IDBProperties, static_cast<IDBProperties*>(this)},
                                 {&IID_IDBCreateSession, static_cast<IDBCreateSession*>(this)}});
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT Initialize() override
    {
        Event("Initialize");
        // Returns the configured value as it is, so a success code other than S_OK reaches the
        // caller too.
        return Failure("Initialize");
    }

    HRESULT SetProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[]) override
    {
        Event("SetProperties");
        g_recording.dataSourceProperties = CopySets(cPropertySets, rgPropertySets);
        return Failure("SetProperties");
    }

    HRESULT CreateSession(IUnknown*, REFIID riid, IUnknown** ppSession) override
    {
        // The event carries the interface name, but the failure key is plain "CreateSession";
        // "CoCreateInstance" works the same way.
        Event("CreateSession " + InterfaceName(riid));
        *ppSession = nullptr;
        if (HRESULT hr = Failure("CreateSession"); FAILED(hr))
            return hr;
        *ppSession = static_cast<IOpenRowset*>(new Session);
        return S_OK;
    }
};

HRESULT CreateDataSource(REFIID riid, void** ppv)
{
    Event("CoCreateInstance " + InterfaceName(riid));
    *ppv = nullptr;
    if (HRESULT hr = Failure("CoCreateInstance"); FAILED(hr))
        return hr;
    auto* source = new DataSource;
    HRESULT hr = source->QueryInterface(riid, ppv);
    // Gives up the creator's reference: after a successful query the count goes from 2 to 1 and
    // the caller owns the object; after a failed one it goes from 1 to 0 and the object is
    // destroyed, which logs a "destroy" event.
    source->Release();
    return hr;
}

} // namespace

// The reference stays valid when a new provider scope starts, because the reset assigns to the
// same object.
Recording& Rec()
{
    return g_recording;
}

ScopedRecordingProvider::ScopedRecordingProvider()
{
    // Clears the counters and ids along with the fixtures, so objects of an earlier recording
    // should be released before this point.
    g_recording = Recording();
    m_previous = CoRegisterClass(CLSID_QuilloryProvider, CreateDataSource);
}

ScopedRecordingProvider::~ScopedRecordingProvider()
{
    // Leaves the recording as it is, so live counts can still be read afterwards. Nested scopes
    // have to end in reverse order to restore the right factory.
    CoRegisterClass(CLSID_QuilloryProvider, m_previous);
}

// Relies on m_provider being declared before m_connection: the factory is registered before the
// connection opens, and the connection is destroyed before the factory is restored.
RecordingSession::RecordingSession()
{
    m_connection.Open(u"recorded.sdf", nullptr, FALSE);
    m_connection.OpenSession();
    // Drops the events of opening, so a test sees just its own calls. The received data source
    // properties, live counts and object ids are kept.
    g_recording.events.clear();
}

IRowset* CreateRowset(const RowsetFixture& fixture)
{
    return new Rowset(fixture);
}

// Keeps the order of the recording, not of the prefixes.
std::vector<std::string> EventsStartingWith(const std::vector<std::string>& prefixes)
{
    std::vector<std::string> picked;
    for (const std::string& e : g_recording.events)
        for (const std::string& p : prefixes)
            if (e.rfind(p, 0) == 0) {
                picked.push_back(e);
                // Stops at the first match, so an event is picked once even if several prefixes
                // fit, as "Get" and "GetData" both do for "GetData".
                break;
            }
    return picked;
}

// Cells follow TablesColumns: index 2 is TABLE_NAME (ordinal 3) and index 3 is TABLE_TYPE. The
// others are null.
Row TableRow(const std::u16string& name, const std::u16string& type)
{
    return {Cell(), Cell(), name, type, Cell(), Cell()};
}

Row IndexRow(const std::u16string& index, VARIANT_BOOL primaryKey, VARIANT_BOOL unique, const std::u16string& column,
             SHORT collation)
{
    // Starts with 24 null cells, one per column of IndexesColumns. Ordinals begin at 1 there, so
    // row[17] is read through ordinal 18.
    Row row(24);
    row[2] = std::u16string(u"t");
    row[5] = index;
    // VARIANT_TRUE is stored as -1, which WriteBinding turns back into VARIANT_TRUE for a
    // DBTYPE_BOOL binding.
    row[6] = static_cast<long long>(primaryKey);
    row[7] = static_cast<long long>(unique);
    row[16] = 1LL;
    row[17] = column;
    row[20] = static_cast<long long>(collation);
    return row;
}

std::vector<FixtureColumn> TablesColumns()
{
    return {{u"TABLE_CATALOG", 1, DBTYPE_WSTR, 128}, {u"TABLE_SCHEMA", 2, DBTYPE_WSTR, 128},
            {u"TABLE_NAME", 3, DBTYPE_WSTR, 128},    {u"TABLE_TYPE", 4, DBTYPE_WSTR, 128},
            {u"TABLE_GUID", 5, DBTYPE_GUID, 16},     {u"DESCRIPTION", 6, DBTYPE_WSTR, 128}};
}

// Makes placeholder names that differ from each other: ordinal 1 gives "CB" and ordinal 24 gives
// "CY". The declared type is the same for all, as WriteBinding goes by the cell and the bound
// type.
std::vector<FixtureColumn> IndexesColumns()
{
    std::vector<FixtureColumn> columns;
    for (DBORDINAL i = 1; i <= 24; ++i)
        columns.push_back({u"C" + std::u16string(1, char16_t(u'A' + i)), i, DBTYPE_WSTR, 128});
    return columns;
}

// With count 2 and labelled, the rows are {1, 0, "row 0"} and {2, 1, "row 1"}: the bookmark counts
// from 1, "n" from 0.
RowsetFixture NumberedTable(int count, bool labelled)
{
    RowsetFixture fixture{{{u"", 0, DBTYPE_UI4, 4}, {u"n", 1, DBTYPE_I4, 4}}, {}};
    if (labelled)
        fixture.columns.push_back({u"label", 2, DBTYPE_WSTR, 20});
    for (int i = 0; i < count; ++i) {
        Row row = {static_cast<long long>(i + 1), static_cast<long long>(i)};
        // The cell has to be added under the same condition as the column above, so that cells and
        // columns stay in step.
        if (labelled)
            row.push_back(u"row " + Utf8ToUtf16(std::to_string(i)));
        fixture.rows.push_back(std::move(row));
    }
    return fixture;
}

LONG RowInBuffer(const CTableCursor& cursor)
{
    const CColumnBinder& binder = cursor.GetBinder();
    LONG n;
    // Copies the bytes instead of casting the pointer, as the value may lie unaligned in the row
    // buffer.
    std::memcpy(&n, binder.GetValue(binder.GetRowBufferData(), 1), sizeof n);
    return n;
}

} // namespace rec
