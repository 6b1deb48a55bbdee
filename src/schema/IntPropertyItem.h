#pragma once

#include "platform/com/ComTypes.h"
#include "schema/PropertyItem.h"

// A 32-bit signed number written in decimal, as "%d" writes it.
class CIntPropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CIntPropertyItem(std::u16string_view name, const LONG* value);

    std::u16string GetValueText() const override;

private:
    const LONG* m_pnValue;
};
