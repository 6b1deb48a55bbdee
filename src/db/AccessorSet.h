#pragma once

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TaskMem.h"
#include "platform/oledb/OleDb.h"

// One accessor created on a rowset. Auto-fetch accessors are read with every row the walker fetches.
struct AccessorEntry {
    HACCESSOR hAccessor; // the provider's handle; 0 until created, released with ReleaseAccessors
    BYTE bAutoFetch;     // 1 when the walker fetches this accessor's data with every row
};

// The accessors created on one rowset and the row buffer their data goes to. The set owns the
// accessor array (task allocator) but not the buffer: a schema reader points it at its record, the
// column binder at the buffer it allocates.
class CAccessorSet {
public:
    CAccessorSet() = default;
    CAccessorSet(const CAccessorSet&) = delete;
    CAccessorSet& operator=(const CAccessorSet&) = delete;

    // Allocates count entries, every handle 0 and none auto-fetch. False when out of memory (the set
    // then stays without entries). Called only while the set has no entries.
    bool AllocateAccessors(ULONG count)
    {
        m_pAccessors = AllocTaskMemArray<AccessorEntry>(count);
        if (!m_pAccessors)
            return false;
        for (ULONG i = 0; i < count; ++i)
            m_pAccessors[i] = {DB_NULL_HACCESSOR, 0};
        m_nAccessors = count;
        return true;
    }

    // Releases every accessor created on rowset and frees the entries; the set has none afterwards.
    void ReleaseAccessors(IUnknown* rowset)
    {
        if (m_nAccessors == 0)
            return;
        ComPtr<IAccessor> accessor;
        if (rowset && SUCCEEDED(rowset->QueryInterface(IID_IAccessor, accessor.OutVoid()))) {
            for (ULONG i = 0; i < m_nAccessors; ++i)
                if (m_pAccessors[i].hAccessor != DB_NULL_HACCESSOR)
                    accessor->ReleaseAccessor(m_pAccessors[i].hAccessor, nullptr);
        }
        m_pAccessors.reset();
        m_nAccessors = 0;
    }

    bool HasAccessors() const { return m_pAccessors != nullptr; }
    // Number of entries.
    ULONG GetAccessorCount() const { return m_nAccessors; }
    // Entry index (below GetAccessorCount()); owned by the set.
    AccessorEntry& GetAccessor(ULONG index) { return m_pAccessors[index]; }
    const AccessorEntry& GetAccessor(ULONG index) const { return m_pAccessors[index]; }

    // The memory GetData fills for every auto-fetch accessor; not owned by the set.
    void* GetRowBuffer() const { return m_pRowBuffer; }
    void SetRowBuffer(void* rowBuffer) { m_pRowBuffer = rowBuffer; }

private:
    TaskMemArray<AccessorEntry> m_pAccessors; // null while there are none
    ULONG m_nAccessors = 0;
    void* m_pRowBuffer = nullptr;
};
