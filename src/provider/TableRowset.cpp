/*
 * Turns a table name and a set of requested properties into a rowset the consumer can read. The
 * properties are checked first, then the name is converted to its stored form and a RowLocator
 * opened on it, and the column list is built with an optional bookmark in front. The locator then
 * moves into a rowset object whose overrides pass the core's requests for counts, rows and values
 * on to it. The result of the property check is kept until the end, because it may be the success
 * code returned.
 */
#include "provider/TableRowset.h"

#include <memory>
#include <new>
#include <utility>

#include "platform/kernel/WideString.h"
#include "provider/ObjectName.h"
#include "provider/RowLocator.h"
#include "provider/RowsetCore.h"
#include "provider/ValueConversion.h"

namespace {

// The rowset properties a table rowset has, whatever value they are asked for with: it is read-only
// and shows what the file holds, so its own and other changes are all the same to it; it restarts
// cheaply; and it has bookmarks unless asked to have none.
constexpr DBPROPID kRowsetProperties[] = {DBPROP_BOOKMARKS,         DBPROP_CANFETCHBACKWARDS, DBPROP_OTHERINSERT,
                                          DBPROP_OTHERUPDATEDELETE, DBPROP_OWNINSERT,         DBPROP_OWNUPDATEDELETE,
                                          DBPROP_QUICKRESTART};

// The rows of one table, found by position through a RowLocator.
class TableRowset final : public RowsetCore {
public:
    TableRowset(std::vector<RowsetColumn> columns, bool hasBookmark, std::unique_ptr<RowLocator> locator)
        : RowsetCore(std::move(columns), hasBookmark), m_locator(std::move(locator))
    {
    }

protected:
    HRESULT CountRows(std::uint64_t* count) override { return m_locator->Count(count); }
    HRESULT CountRowsUpTo(std::uint64_t limit, std::uint64_t* count) override
    {
        return m_locator->CountUpTo(limit, count);
    }
    HRESULT LoadRow(std::uint64_t position, const RowData** row) override { return m_locator->Row(position, row); }
    HRESULT RowAfterCount(std::uint64_t position, bool* there) override
    {
        return m_locator->RowAfterCount(position, there);
    }
    // The column index goes to the locator exactly as the core gives it; no allowance for the
    // bookmark column is made here.
    HRESULT LoadFullValue(std::uint64_t position, std::size_t column, SqlValue* value) override
    {
        return m_locator->WholeValue(position, column, value);
    }
    HRESULT LoadValuePiece(std::uint64_t position, std::size_t column, std::uint64_t offset, std::size_t length,
                           std::string* piece, std::uint64_t* size) override
    {
        return m_locator->ValuePiece(position, column, offset, length, piece, size);
    }
    HRESULT ScanValue(std::uint64_t position, std::size_t column, std::size_t pieceBytes,
                      const std::function<bool(std::string_view)>& take) override
    {
        return m_locator->ScanValue(position, column, pieceBytes, take);
    }
    std::uint64_t LoadedRowVersion() const override { return m_locator->GivenRowVersion(); }
    HRESULT RealText(double value, std::string* text) override
    {
        // The locator's text is preferred. Its failure is not reported but answered with the
        // core's own formatting, so a real still gets text.
        if (SUCCEEDED(m_locator->RealText(value, text)))
            return S_OK;
        return RowsetCore::RealText(value, text);
    }

private:
    std::unique_ptr<RowLocator> m_locator;
};

bool IsRowsetProperty(DBPROPID id)
{
    for (DBPROPID known : kRowsetProperties)
        if (known == id)
            return true;
    return false;
}

// Writes every property's status. *bookmarks says whether the rowset gets its bookmark column.
// S_OK, DB_S_ERRORSOCCURRED when only optional properties failed, DB_E_ERRORSOCCURRED when a
// required one did.
HRESULT CheckProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[], bool* bookmarks)
{
    *bookmarks = true;
    if (cPropertySets > 0 && !rgPropertySets)
        return E_INVALIDARG;
    // Every set is checked before the first status is written, so E_INVALIDARG leaves all dwStatus
    // fields as the consumer passed them.
    for (ULONG s = 0; s < cPropertySets; ++s)
        if (rgPropertySets[s].cProperties > 0 && !rgPropertySets[s].rgProperties)
            return E_INVALIDARG;
    bool requiredFailed = false;
    bool optionalFailed = false;
    for (ULONG s = 0; s < cPropertySets; ++s) {
        DBPROPSET& set = rgPropertySets[s];
        // A foreign property set is not refused as a whole: each of its properties gets its own
        // status below.
        const bool rowsetSet = set.guidPropertySet == DBPROPSET_ROWSET;
        for (ULONG p = 0; p < set.cProperties; ++p) {
            DBPROP& prop = set.rgProperties[p];
            DBPROPSTATUS status = DBPROPSTATUS_OK;
            if (prop.dwOptions != DBPROPOPTIONS_REQUIRED && prop.dwOptions != DBPROPOPTIONS_OPTIONAL)
                status = DBPROPSTATUS_BADOPTION;
            else if (!rowsetSet || !IsRowsetProperty(prop.dwPropertyID))
                status = DBPROPSTATUS_NOTSUPPORTED;
            else if (prop.vValue.vt != VT_BOOL && prop.vValue.vt != VT_EMPTY)
                status = DBPROPSTATUS_BADVALUE;
            // Written for failures too, and the loop goes on after one, so the consumer can see
            // the outcome of each property.
            prop.dwStatus = status;
            // A bad dwOptions value is not DBPROPOPTIONS_OPTIONAL, so it counts as a required
            // failure and makes the whole call fail.
            if (status != DBPROPSTATUS_OK) {
                (prop.dwOptions == DBPROPOPTIONS_OPTIONAL ? optionalFailed : requiredFailed) = true;
                continue;
            }
            // VT_EMPTY leaves the choice as it stands, which is true by default. If the property
            // is repeated, the last boolean wins.
            if (prop.dwPropertyID == DBPROP_BOOKMARKS && prop.vValue.vt == VT_BOOL)
                *bookmarks = prop.vValue.boolVal != VARIANT_FALSE;
        }
    }
    if (requiredFailed)
        return DB_E_ERRORSOCCURRED;
    return optionalFailed ? DB_S_ERRORSOCCURRED : S_OK;
}

RowsetColumn BookmarkColumn()
{
    RowsetColumn column;
    column.type.type = DBTYPE_UI4;
    column.type.size = 4;
    // The largest four-byte unsigned value, 4294967295, has ten digits.
    column.type.precision = 10;
    column.type.fixedLength = true;
    column.flags = DBCOLUMNFLAGS_ISBOOKMARK | DBCOLUMNFLAGS_ISFIXEDLENGTH;
    return column;
}

} // namespace

HRESULT OpenTableRowset(const DatabasePtr& db, const std::u16string& tableName, ULONG cPropertySets,
                        DBPROPSET rgPropertySets[], REFIID riid, IUnknown** ppRowset)
{
    if (!ppRowset)
        return E_INVALIDARG;
    *ppRowset = nullptr;
    if (!db)
        return E_UNEXPECTED;
    bool bookmarks = true;
    // Runs before the table is looked up, so the statuses are filled in even when the call then
    // ends in DB_E_NOTABLE.
    const HRESULT properties = CheckProperties(cPropertySets, rgPropertySets, &bookmarks);
    if (FAILED(properties))
        return properties;
    if (tableName.empty())
        return DB_E_NOTABLE;

    // Set by the last statement of the try block, so a failed allocation cannot leave a finished
    // rowset behind.
    TableRowset* rowset = nullptr;
    try {
        std::string stored;
        if (!NameToStored(tableName, &stored))
            return DB_E_NOTABLE;
        std::unique_ptr<RowLocator> locator;
        std::vector<RowsetColumn> tableColumns;
        const HRESULT hr = RowLocator::Open(db, stored, &locator, &tableColumns);
        if (FAILED(hr))
            return hr;
        std::vector<RowsetColumn> columns;
        columns.reserve(tableColumns.size() + 1);
        // Must come before the table's columns, as the bookmark is column 0. Three table columns
        // then give four entries, with the table's first at index 1.
        if (bookmarks)
            columns.push_back(BookmarkColumn());
        for (RowsetColumn& column : tableColumns)
            columns.push_back(std::move(column));
        rowset = new TableRowset(std::move(columns), bookmarks, std::move(locator));
    } catch (const std::bad_alloc&) {
        // Exceptions must not cross a COM call, so running out of memory becomes a result code
        // here.
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = HandOut(rowset, riid, reinterpret_cast<void**>(ppRowset));
    // On success the property result is returned, so DB_S_ERRORSOCCURRED still reaches a consumer
    // whose optional property was refused.
    return FAILED(hr) ? hr : properties;
}
