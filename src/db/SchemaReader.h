#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TaskMem.h"
#include "platform/com/Variant.h"
#include "platform/oledb/OleDb.h"
#include "db/AccessorSet.h"
#include "db/FillBinding.h"
#include "db/RowWalker.h"
#include "db/WholeText.h"

// One bound field of a schema record: the rowset column's ordinal and type, the room for its value
// in bytes and where that value lies in the record. Only the value is bound.
struct SchemaColumn {
    DBORDINAL ordinal;   // column of the schema rowset, from 1
    DBTYPE type;         // the type the value is delivered as
    DBLENGTH maxLength;  // bytes of room in the record
    DBBYTEOFFSET offset; // byte offset of the field in the record
};

// A schema rowset opened with restrictions and read row by row into a fixed record. A string that
// its field may have cut is read again whole after the move, so GetText gives every string whole.
// TRecord: the record; Columns, ColumnCount: its column map; N: the number of restrictions in the
// schema's standard order; Schema: the schema rowset's GUID.
template <class TRecord, const SchemaColumn* Columns, std::size_t ColumnCount, ULONG N, const GUID* Schema>
class CSchemaReader {
public:
    CSchemaReader() : m_walker(m_accessors)
    {
        std::memset(&m_record, 0, sizeof m_record);
        m_pRestrictions = AllocTaskMemArray<VARIANT>(N);
        if (m_pRestrictions)
            for (ULONG i = 0; i < N; ++i)
                VariantInit(&m_pRestrictions[i]);
    }

    // Frees the restrictions, then closes.
    ~CSchemaReader()
    {
        if (m_pRestrictions)
            for (ULONG i = 0; i < N; ++i)
                VariantClear(&m_pRestrictions[i]);
        Close();
    }

    CSchemaReader(const CSchemaReader&) = delete;
    CSchemaReader& operator=(const CSchemaReader&) = delete;

    // Moves to the first row; after exactly S_OK the record holds it and GetText its whole strings.
    HRESULT MoveFirst() { return ReadWholeTexts(m_walker.MoveFirst()); }
    // Fetches the next row (the first one right after Open); after exactly S_OK the record holds it
    // and GetText its whole strings. A string that cannot be read whole fails the move.
    HRESULT MoveNext() { return ReadWholeTexts(m_walker.MoveNext(0)); }
    // Releases the accessors and the rowset. Nothing to do on a reader that was never opened.
    void Close()
    {
        if (IRowset* rowset = m_walker.GetRowset()) {
            m_accessors.ReleaseAccessors(rowset);
            m_walker.Close();
        }
    }

    // The values of the last row fetched; owned by the reader. A string field holds the start of a
    // longer string; GetText has it whole.
    const TRecord& GetRecord() const { return m_record; }

    // The whole string of string column ordinal (of the column map) in the last row fetched, owned by
    // the reader and valid until the next move; empty for a column the map does not bind as a string.
    std::u16string_view GetText(DBORDINAL ordinal) const
    {
        for (std::size_t i = 0; i < ColumnCount; ++i) {
            if (Columns[i].ordinal != ordinal || Columns[i].type != DBTYPE_WSTR)
                continue;
            return m_bWhole[i] ? std::u16string_view(m_wholeTexts[i]) : FieldText(i);
        }
        return {};
    }

protected:
    // Opens the schema rowset on the session read from *session. restrictions: N strings in the
    // schema's order, each null for no restriction; the reader copies them.
    HRESULT OpenRestricted(IOpenRowset** session, const OLECHAR* const (&restrictions)[N])
    {
        if (!m_pRestrictions)
            return E_OUTOFMEMORY;
        for (ULONG i = 0; i < N; ++i) {
            if (!restrictions[i])
                continue;
            VariantClear(&m_pRestrictions[i]);
            BSTR text = SysAllocString(restrictions[i]);
            if (!text)
                return E_OUTOFMEMORY;
            m_pRestrictions[i].vt = VT_BSTR;
            m_pRestrictions[i].bstrVal = text;
        }
        if (!session || !*session)
            return E_UNEXPECTED;

        ComPtr<IDBSchemaRowset> schemaRowset;
        HRESULT hr = (*session)->QueryInterface(IID_IDBSchemaRowset, schemaRowset.OutVoid());
        if (FAILED(hr))
            return hr;
        IUnknown* rowset = nullptr;
        hr = schemaRowset->GetRowset(nullptr, *Schema, N, m_pRestrictions.get(), IID_IRowset, 0, nullptr, &rowset);
        m_walker.Attach(static_cast<IRowset*>(rowset));
        if (FAILED(hr))
            return hr;
        return CreateRecordAccessor();
    }

private:
    // Column i's field up to its terminating zero, never past the field.
    std::u16string_view FieldText(std::size_t i) const
    {
        const auto* field =
            reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&m_record) + Columns[i].offset);
        const WCHAR* end = std::find(field, field + Columns[i].maxLength / 2, u'\0');
        return std::u16string_view(field, static_cast<std::size_t>(end - field));
    }

    // After a move that fetched a row (moved exactly S_OK), reads again whole every string that its
    // field may have cut. moved, or the failure of a reading, which releases the row.
    HRESULT ReadWholeTexts(HRESULT moved)
    {
        std::fill(std::begin(m_bWhole), std::end(m_bWhole), false);
        if (moved != S_OK)
            return moved;
        for (std::size_t i = 0; i < ColumnCount; ++i) {
            if (Columns[i].type != DBTYPE_WSTR || !MayBeCut(FieldText(i).size(), Columns[i].maxLength))
                continue;
            const HRESULT hr = ReadWholeText(m_walker.GetRowset(), m_walker.GetCurrentRow(), Columns[i].ordinal,
                                             Columns[i].maxLength, m_wholeTexts[i]);
            if (FAILED(hr)) {
                m_walker.ReleaseRow();
                return hr;
            }
            m_bWhole[i] = true;
        }
        return S_OK;
    }

    // Binds the column map's fields into the record with one auto-fetch accessor.
    HRESULT CreateRecordAccessor()
    {
        m_accessors.SetRowBuffer(&m_record);
        ComPtr<IAccessor> accessor;
        HRESULT hr = m_walker.GetRowset()->QueryInterface(IID_IAccessor, accessor.OutVoid());
        if (FAILED(hr))
            return hr;
        if (!m_accessors.HasAccessors() && !m_accessors.AllocateAccessors(1))
            return E_OUTOFMEMORY;
        const TaskMemArray<DBBINDING> bindings = AllocTaskMemArray<DBBINDING>(ColumnCount);
        if (!bindings)
            return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < ColumnCount; ++i)
            FillBinding(bindings[i], Columns[i].ordinal, Columns[i].type, Columns[i].maxLength, 0, 0,
                        DBPARAMIO_NOTPARAM, Columns[i].offset, 0, 0, nullptr);
        AccessorEntry& entry = m_accessors.GetAccessor(0);
        entry.bAutoFetch = 1;
        hr = accessor->CreateAccessor(DBACCESSOR_ROWDATA, ColumnCount, bindings.get(), kRowSize, &entry.hAccessor,
                                      nullptr);
        return FAILED(hr) ? hr : S_OK;
    }

    // The record's size raised to the next multiple of 4: the row size the provider is given.
    static constexpr DBLENGTH kRowSize = (sizeof(TRecord) + 3) / 4 * 4;

    TRecord m_record;
    std::u16string m_wholeTexts[ColumnCount]; // column i's whole string while m_bWhole[i]
    bool m_bWhole[ColumnCount] = {};          // column i's field may have cut it, and it was read whole
    CAccessorSet m_accessors;                 // one accessor, auto-fetch, filling m_record
    CRowWalker m_walker;                      // on m_accessors
    TaskMemArray<VARIANT> m_pRestrictions;    // N entries; null when allocation failed
};
