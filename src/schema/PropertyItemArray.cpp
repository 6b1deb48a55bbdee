#include "schema/PropertyItemArray.h"

#include <new>

namespace {

// Most nodes show a handful of rows; one reservation covers every node.
constexpr std::size_t kReservedItems = 64;

} // namespace

CPropertyItemArray::CPropertyItemArray()
{
    m_items.reserve(kReservedItems);
}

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
