/*
 * Maps the stored rule number to its SQL wording on each call; a number outside 0 to 3 gives an
 * empty string.
 */
#include "schema/RulePropertyItem.h"

CRulePropertyItem::CRulePropertyItem(std::u16string_view name, const LONG* value)
    : CPropertyItem(name), m_pnValue(value)
{
}

std::u16string CRulePropertyItem::GetValueText() const
{
    switch (*m_pnValue) {
    case 0: return u"NO ACTION";
    case 1: return u"CASCADE";
    case 2: return u"SET NULL";
    case 3: return u"SET DEFAULT";
    default: return {};
    }
}
