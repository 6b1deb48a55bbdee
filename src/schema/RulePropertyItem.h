#pragma once

#include "platform/com/ComTypes.h"
#include "schema/PropertyItem.h"

// A foreign key's referential action (the DBUPDELRULE number): 0 "NO ACTION", 1 "CASCADE",
// 2 "SET NULL", 3 "SET DEFAULT"; any other number has no text.
class CRulePropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CRulePropertyItem(std::u16string_view name, const LONG* value);

    std::u16string GetValueText() const override;

private:
    const LONG* m_pnValue;
};
