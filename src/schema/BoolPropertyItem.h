#pragma once

#include "schema/PropertyItem.h"

// A boolean written as "True" or "False".
class CBoolPropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CBoolPropertyItem(std::u16string_view name, const bool* value);

    std::u16string GetValueText() const override;

protected:
    const bool* m_pbValue;
};
