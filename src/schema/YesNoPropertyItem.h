#pragma once

#include "schema/BoolPropertyItem.h"

// A boolean written as "Yes" or "No"; every boolean row of the schema nodes is one of these.
class CYesNoPropertyItem : public CBoolPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CYesNoPropertyItem(std::u16string_view name, const bool* value);

    std::u16string GetValueText() const override;
};
