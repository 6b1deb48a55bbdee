#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "schema/PropertyItem.h"

// The property rows of one schema node, in the order the property list shows them. The array owns
// its items and destroys them in array order.
class CPropertyItemArray {
public:
    CPropertyItemArray();
    virtual ~CPropertyItemArray();

    CPropertyItemArray(const CPropertyItemArray&) = delete;
    CPropertyItemArray& operator=(const CPropertyItemArray&) = delete;

    // Appends an item and takes it over. A null item, or one the array has no memory to hold, is
    // destroyed and not added.
    void Add(std::unique_ptr<CPropertyItem> item);

    // Number of rows.
    std::size_t GetCount() const { return m_items.size(); }
    // The row at index (from 0, below GetCount()); owned by the array.
    CPropertyItem* GetAt(std::size_t index) const { return m_items[index].get(); }

private:
    std::vector<std::unique_ptr<CPropertyItem>> m_items;
};
