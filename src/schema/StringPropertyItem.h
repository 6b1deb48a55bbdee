#pragma once

#include "schema/PropertyItem.h"

// A string shown exactly as it is.
class CStringPropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CStringPropertyItem(std::u16string_view name, const std::u16string* value);

    std::u16string GetValueText() const override;

private:
    const std::u16string* m_pstrValue;
};
