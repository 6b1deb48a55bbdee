#include "schema/PropertyItemArray.h"

#include <new>

// Most nodes show a handful of rows: the array grows as rows come, since room reserved for many in
// every node of a schema of thousands of tables and columns would outweigh the nodes themselves.
CPropertyItemArray::CPropertyItemArray() = default;

CPropertyItemArray::~CPropertyItemArray()
{
    // A vector leaves its destruction order open; the rows go first to last.
    for (auto& item : m_items)
        item.reset();
}

void CPropertyItemArray::Add(std::unique_ptr<CPropertyItem> item)
{
    if (!item)
        return;
    try {
        m_items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        // The row is left out; the node shows its other rows.
    }
}
