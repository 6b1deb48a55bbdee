#pragma once

#include "schema/PropertyItem.h"

static_assert(sizeof(bool) == 1, "the nodes keep their flags in one byte each");

// A boolean written as "True" or "False".
class CBoolPropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CBoolPropertyItem(std::u16string_view name, const bool* value);

    std::u16string GetValueText() const override;

protected:
    const bool* m_pbValue;
};
