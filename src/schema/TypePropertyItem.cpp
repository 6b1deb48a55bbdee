/*
 * Turns an OLE DB type number into its name by searching a constant table each time the text is
 * asked for.
 */
#include "schema/TypePropertyItem.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table; text points at a literal, so it stays valid for the whole run.
struct TypeName {
    DBTYPE type;
    const char16_t* text;
};

// The whole 16-bit number is looked up, so a type carrying the array, vector or by-reference bits
// has no name.
constexpr TypeName kTypeNames[] = {
    {0, u"DBTYPE_EMPTY"},
    {1, u"DBTYPE_NULL"},
    {2, u"DBTYPE_I2"},
    {3, u"DBTYPE_I4"},
    {4, u"DBTYPE_R4"},
    {5, u"DBTYPE_R8"},
    {6, u"DBTYPE_CY"},
    {7, u"DBTYPE_DATE"},
    {8, u"DBTYPE_BSTR"},
    {9, u"DBTYPE_IDISPATCH"},
    {10, u"DBTYPE_ERROR"},
    {11, u"DBTYPE_BOOL"},
    {12, u"DBTYPE_VARIANT"},
    {13, u"DBTYPE_IUNKNOWN"},
    {14, u"DBTYPE_DECIMAL"},
    {16, u"DBTYPE_I1"},
    {17, u"DBTYPE_UI1"},
    {18, u"DBTYPE_UI2"},
    {19, u"DBTYPE_UI4"},
    {20, u"DBTYPE_I8"},
    {21, u"DBTYPE_UI8"},
    {72, u"DBTYPE_GUID"},
    {128, u"DBTYPE_BYTES"},
    {130, u"DBTYPE_WSTR"},
    {131, u"DBTYPE_NUMERIC"},
    {132, u"DBTYPE_UDT"},
    {133, u"DBTYPE_DBDATE"},
    {134, u"DBTYPE_DBTIME"},
    {135, u"DBTYPE_DBTIMESTAMP"},
};

} // namespace

CTypePropertyItem::CTypePropertyItem(std::u16string_view name, const DBTYPE* value)
    : CPropertyItem(name), m_pwValue(value)
{
}

std::u16string CTypePropertyItem::GetValueText() const
{
    const DBTYPE type = *m_pwValue;
    // Only an exact match counts: 130 finds DBTYPE_WSTR, but 130 with the by-reference bit 0x4000
    // is 16514 and finds nothing.
    const auto* found = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                     [type](const TypeName& entry) { return entry.type == type; });
    // The end test must come before found is read. A number missing from the table, such as 15,
    // gives an empty string.
    return found == std::end(kTypeNames) ? std::u16string() : std::u16string(found->text);
}
