#pragma once

#include "platform/com/ComTypes.h"
#include "schema/PropertyItem.h"

// An index column's collation: 1 is "ASC", 2 is "DESC", anything else has no text.
class COrderPropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    COrderPropertyItem(std::u16string_view name, const SHORT* value);

    std::u16string GetValueText() const override;

private:
    const SHORT* m_pnValue;
};
