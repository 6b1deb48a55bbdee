#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/AccessorTable.h"
#include "provider/ColumnTypes.h"
#include "provider/ComObject.h"
#include "provider/RowHandleTable.h"
#include "provider/SqlValue.h"

// One column of a rowset as IColumnsInfo reports it.
struct RowsetColumn {
    std::u16string name; // empty for the bookmark column
    ColumnType type;     // the OLE DB type, size (characters for WSTR), precision and scale
    DBCOLUMNFLAGS flags; // DBCOLUMNFLAGS_* as reported
};

// One row held in provider memory.
struct RowData {
    std::vector<SqlValue> values; // one per column after the bookmark, in ordinal order (ordinal 1 first)
    // Empty, or one flag per value: 1 when only the value's kind was read (a long value left in the
    // file); LoadFullValue then gives the value itself.
    std::vector<std::uint8_t> deferred;
};

// A deferred value as far as one GetData needs it: whole, or only its first bytes, enough for every
// binding of it (a string or byte slot of the accessor's).
struct LoadedValue {
    std::size_t index = 0;        // the data column, as RowData::values counts them
    SqlValue value;               // the value, or for a cut one its kind and first bytes
    std::uint64_t wholeBytes = 0; // a cut value's size in bytes; 0 when value is whole
    bool cleanText = true;        // a blob's bytes are all text a string converts from (checked when asked)
};

// What both kinds of rowset share: IRowset, IAccessor, IColumnsInfo, IRowsetValuePieces and
// IRowsetInfo over rows that a subclass finds by position. Row handles stand for positions; values are
// converted to the bound types at GetData. Fetching is forward only.
class RowsetCore : public ComObject<IRowset, IAccessor, IColumnsInfo, IRowsetValuePieces, IRowsetInfo> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetData(HROW hRow, HACCESSOR hAccessor, void* pData) override;
    HRESULT GetNextRows(HCHAPTER hChapter, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows, DBCOUNTITEM* pcRowsObtained,
                        HROW** prghRows) override;
    HRESULT ReleaseRows(DBCOUNTITEM cRows, const HROW rghRows[], DBROWOPTIONS rgRowOptions[], DBREFCOUNT rgRefCounts[],
                        DBROWSTATUS rgRowStatus[]) override;
    HRESULT RestartPosition(HCHAPTER hChapter) override;

    HRESULT CreateAccessor(DBACCESSORFLAGS dwAccessorFlags, DBCOUNTITEM cBindings, const DBBINDING rgBindings[],
                           DBLENGTH cbRowSize, HACCESSOR* phAccessor, DBBINDSTATUS rgStatus[]) override;
    HRESULT ReleaseAccessor(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount) override;

    HRESULT GetColumnInfo(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo, OLECHAR** ppStringsBuffer) override;

    HRESULT GetValueShape(HROW hRow, DBORDINAL iOrdinal, StoredClass* pClass, ULONGLONG* pcbSize,
                          ULONGLONG* pullVersion) override;
    HRESULT ReadValuePiece(HROW hRow, DBORDINAL iOrdinal, ULONGLONG ullVersion, ULONGLONG ullOffset, ULONG cbPiece,
                           BYTE* pPiece, ULONG* pcbRead) override;

    // The provider's own rowset properties (DBPROPSET_PROVIDERROWSET): the data version.
    HRESULT GetProperties(ULONG cPropertyIDSets, const DBPROPIDSET rgPropertyIDSets[], ULONG* pcPropertySets,
                          DBPROPSET** prgPropertySets) override;

protected:
    // columns: in ordinal order; when hasBookmark the first is the bookmark column (ordinal 0, its
    // value the row's position from 1), else the first has ordinal 1. The object starts with one
    // reference.
    RowsetCore(std::vector<RowsetColumn> columns, bool hasBookmark);
    ~RowsetCore() override;

    // The number of rows of the pass that starts now (after opening or RestartPosition); asked
    // once per pass, at its first GetNextRows.
    virtual HRESULT CountRows(std::uint64_t* count) = 0;
    // The rows of the pass, but at most limit, for reading the first rows of a pass without counting
    // them all. The base counts them all.
    virtual HRESULT CountRowsUpTo(std::uint64_t limit, std::uint64_t* count);

    // Whether a row follows the pass's rows at position (its count), read on in order: one that
    // another program added since the count. The base has none.
    virtual HRESULT RowAfterCount(std::uint64_t position, bool* there);

    // The row at position, in provider memory; the pointer is valid until the next call of LoadRow or
    // LoadFullValue. DB_E_DELETEDROW when the row is gone.
    virtual HRESULT LoadRow(std::uint64_t position, const RowData** row) = 0;

    // The whole value of a deferred value of the row at position; column indexes RowData::values. The
    // row LoadRow gave stays valid. DB_E_DELETEDROW when the row is gone.
    virtual HRESULT LoadFullValue(std::uint64_t position, std::size_t column, SqlValue* value);

    // A piece of a deferred value of the row at position: at most length bytes of it from offset on
    // (text: its UTF-8 bytes) into *piece, and the whole value's size in bytes into *size (unless
    // size is null: the size may cost a reading of its own). The row
    // LoadRow gave stays valid. DB_E_DELETEDROW when the row is gone.
    virtual HRESULT LoadValuePiece(std::uint64_t position, std::size_t column, std::uint64_t offset,
                                   std::size_t length, std::string* piece, std::uint64_t* size);
    // Hands the bytes of a deferred value of the row at position to take a piece after another, in
    // order, each of at most pieceBytes, until take returns false or the value ends; the whole value
    // is never held by the provider. DB_E_DELETEDROW when the row is gone.
    virtual HRESULT ScanValue(std::uint64_t position, std::size_t column, std::size_t pieceBytes,
                              const std::function<bool(std::string_view)>& take);
    // A stamp of the version of the row the last LoadRow gave, which changes whenever the rowset
    // may have read the row again from a changed file. The base's rows never change.
    virtual std::uint64_t LoadedRowVersion() const { return 0; }

    // The text of a real as the engine writes it, for a real asked for as a string.
    virtual HRESULT RealText(double value, std::string* text);

    // The rowset's columns after the bookmark (ordinal 1 first).
    const RowsetColumn& DataColumn(std::size_t index) const { return m_columns[index + (m_hasBookmark ? 1 : 0)]; }

private:
    // GetNextRows in full, for everything but the next single row into the caller's array.
    HRESULT NextRowHandles(HCHAPTER hChapter, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows, DBCOUNTITEM* pcRowsObtained,
                           HROW** prghRows);
    // ReleaseRows in full: each handle, with its references left and its status when asked for.
    HRESULT ReleaseEach(DBCOUNTITEM cRows, const HROW rghRows[], DBREFCOUNT rgRefCounts[], DBROWSTATUS rgRowStatus[]);
    // Writes one binding's parts for value (the value part only when it is bound); true unless the
    // status is an error. WriteConverted is the general way, WriteBinding takes shortcuts first.
    bool WriteBinding(const DBBINDING& binding, const SqlValue& value, DBTYPE columnType, BYTE* data);
    bool WriteConverted(const DBBINDING& binding, const SqlValue& value, DBTYPE columnType, BYTE* data);
    // Row's deferred values as far as accessor needs them, into *loaded; DB_E_DELETEDROW when the row
    // changed since LoadRow gave it.
    HRESULT LoadDeferredValues(const Accessor& accessor, std::uint64_t position, const RowData* row,
                               std::vector<LoadedValue>* loaded);
    // Whether the bytes of the deferred blob of column index at position are all text a string
    // converts from, read a piece at a time.
    HRESULT CheckTextInPieces(std::uint64_t position, std::size_t index, bool* clean);
    // WriteBinding for a value of which only its first bytes were read.
    bool WriteCutValue(const DBBINDING& binding, const LoadedValue& cut, DBTYPE columnType, BYTE* data);
    // Writes every binding of accessor for the row at position into data.
    HRESULT WriteRow(const Accessor& accessor, std::uint64_t position, const RowData* row,
                     const std::vector<LoadedValue>& loaded, BYTE* data);
    // The row of hRow and the index of data column iOrdinal, for the piece reads.
    HRESULT FindValue(HROW hRow, DBORDINAL iOrdinal, std::uint64_t* position, std::size_t* index, const RowData** row);
    // The bytes a value read in pieces is made of, for one that is in provider memory: text and blob
    // bytes, a number's text.
    HRESULT HeldValueBytes(const SqlValue& value, std::string* bytes);
    // The bookmark column's binding: the row's position from 1.
    bool WriteBookmark(const DBBINDING& binding, std::uint64_t position, BYTE* data);
    // The status and length parts, when they are bound; a length beyond 32 bits is cut to its largest.
    static void WriteParts(const DBBINDING& binding, DBSTATUS status, DBLENGTH length, BYTE* data);

    std::vector<RowsetColumn> m_columns;
    bool m_hasBookmark;
    AccessorTable m_accessors;
    RowHandleTable m_rows;
    std::uint64_t m_next = 0; // position of the next row GetNextRows fetches
    // Rows that the first GetNextRows of a pass may reach without counting the whole pass.
    static constexpr std::uint64_t kUncountedReach = 64;
    // Times a row is read again when the file changes between reading it and its long values.
    static constexpr int kRowAttempts = 3;

    std::uint64_t m_count = 0; // rows of this pass, valid when m_countKnown
    bool m_countKnown = false;
    bool m_headCounted = false; // the pass has at least kUncountedReach rows; its count is not known yet
};
