/*
 * Checks the text that property items show for the values they are bound to: type names, booleans,
 * sort orders, foreign-key rules, integers and strings. An item is built from a label and the
 * address of a variable, and Text turns what GetValueText gives into UTF-8 so that expectations
 * can be plain literals. The tables mix known values with neighbours that must give an empty text.
 * The last test changes the variables after construction, which shows that items read through
 * their pointers at the time of the call, so a variable must still be alive whenever its text is
 * asked for.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "schema/BoolPropertyItem.h"
#include "schema/IntPropertyItem.h"
#include "schema/OrderPropertyItem.h"
#include "schema/RulePropertyItem.h"
#include "schema/StringPropertyItem.h"
#include "schema/TypePropertyItem.h"
#include "schema/YesNoPropertyItem.h"

namespace {

std::string Text(const CPropertyItem& item)
{
    return Utf16ToUtf8(item.GetValueText());
}

TEST(PropertyItemTest, TypeNamesAndGaps)
{
    struct Case {
        DBTYPE type;
        const char* text;
    };
    // The plain types are written as numbers, so the test also pins the numeric values behind the
    // names. Numbers in the gaps, such as 15 or 129, give an empty text. So does a type combined
    // with a modifier: DBTYPE_VECTOR | DBTYPE_EMPTY would show "DBTYPE_EMPTY" if the modifier bits
    // were masked off before the lookup.
    const std::vector<Case> cases = {
        {0, "DBTYPE_EMPTY"},
        {1, "DBTYPE_NULL"},
        {2, "DBTYPE_I2"},
        {3, "DBTYPE_I4"},
        {4, "DBTYPE_R4"},
        {5, "DBTYPE_R8"},
        {6, "DBTYPE_CY"},
        {7, "DBTYPE_DATE"},
        {8, "DBTYPE_BSTR"},
        {9, "DBTYPE_IDISPATCH"},
        {10, "DBTYPE_ERROR"},
        {11, "DBTYPE_BOOL"},
        {12, "DBTYPE_VARIANT"},
        {13, "DBTYPE_IUNKNOWN"},
        {14, "DBTYPE_DECIMAL"},
        {15, ""},
        {16, "DBTYPE_I1"},
        {17, "DBTYPE_UI1"},
        {18, "DBTYPE_UI2"},
        {19, "DBTYPE_UI4"},
        {20, "DBTYPE_I8"},
        {21, "DBTYPE_UI8"},
        {22, ""},
        {64, ""},
        {72, "DBTYPE_GUID"},
        {128, "DBTYPE_BYTES"},
        {129, ""},
        {130, "DBTYPE_WSTR"},
        {131, "DBTYPE_NUMERIC"},
        {132, "DBTYPE_UDT"},
        {133, "DBTYPE_DBDATE"},
        {134, "DBTYPE_DBTIME"},
        {135, "DBTYPE_DBTIMESTAMP"},
        {136, ""},
        {138, ""},
        {139, ""},
        {DBTYPE_BYREF | DBTYPE_WSTR, ""},
        {DBTYPE_ARRAY | DBTYPE_I4, ""},
        {DBTYPE_VECTOR | DBTYPE_EMPTY, ""},
        {0xFFFF, ""},
    };
    for (const Case& c : cases) {
        const DBTYPE value = c.type;
        CTypePropertyItem item(u"OLE DB Type", &value);
        EXPECT_EQ(Text(item), c.text) << "type " << c.type;
    }
}

TEST(PropertyItemTest, BooleanTexts)
{
    struct Case {
        const char* name;
        bool yesNo;
        bool value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"true/false, set", false, true, "True"},
        {"true/false, clear", false, false, "False"},
        {"yes/no, set", true, true, "Yes"},
        {"yes/no, clear", true, false, "No"},
    };
    for (const Case& c : cases) {
        const bool value = c.value;
        // Declared after value, so it is destroyed first and its pointer does not dangle.
        std::unique_ptr<CPropertyItem> item;
        if (c.yesNo)
            item = std::make_unique<CYesNoPropertyItem>(u"Flag", &value);
        else
            item = std::make_unique<CBoolPropertyItem>(u"Flag", &value);
        EXPECT_EQ(Text(*item), c.text) << c.name;
    }
}

TEST(PropertyItemTest, OrderTexts)
{
    struct Case {
        SHORT value;
        const char* text;
    };
    // Zero and -1 give an empty text, so a lookup that took every nonzero value other than 1 as
    // descending would fail here.
    const std::vector<Case> cases = {{0, ""}, {1, "ASC"}, {2, "DESC"}, {-1, ""}, {3, ""}};
    for (const Case& c : cases) {
        const SHORT value = c.value;
        COrderPropertyItem item(u"Collation", &value);
        EXPECT_EQ(Text(item), c.text) << "collation " << c.value;
    }
}

TEST(PropertyItemTest, RuleTexts)
{
    struct Case {
        LONG value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "NO ACTION"}, {1, "CASCADE"}, {2, "SET NULL"}, {3, "SET DEFAULT"}, {4, ""}, {-1, ""},
    };
    for (const Case& c : cases) {
        const LONG value = c.value;
        CRulePropertyItem item(u"On delete", &value);
        EXPECT_EQ(Text(item), c.text) << "rule " << c.value;
    }
}

TEST(PropertyItemTest, IntegersInDecimal)
{
    struct Case {
        LONG value;
        const char* text;
    };
    // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus sign is applied.
    const std::vector<Case> cases = {
        {0, "0"},
        {-1, "-1"},
        {42, "42"},
        {1000000, "1000000"},
        {2147483647, "2147483647"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        const LONG value = c.value;
        CIntPropertyItem item(u"Size", &value);
        EXPECT_EQ(Text(item), c.text) << "value " << c.value;
    }
}

TEST(PropertyItemTest, StringIsCopiedExactly)
{
    // Spaces at both ends, a tab, quotes and a character that takes two UTF-16 units must all come
    // through. The comparison below is made in UTF-16, without Text, so the conversion cannot hide
    // a difference.
    const std::u16string value = u" tab\there \"quoted\" \u00e9\U0001F600 ";
    CStringPropertyItem item(u"Name", &value);
    EXPECT_EQ(item.GetValueText(), value);
    EXPECT_EQ(item.GetName(), u"Name");
}

TEST(PropertyItemTest, TextFollowsTheValueBetweenCalls)
{
    LONG number = 7;
    std::u16string name = u"first";
    bool flag = false;
    CIntPropertyItem intItem(u"Size", &number);
    CStringPropertyItem stringItem(u"Name", &name);
    CYesNoPropertyItem flagItem(u"Primary key", &flag);
    EXPECT_EQ(Text(intItem), "7");
    EXPECT_EQ(Text(stringItem), "first");
    EXPECT_EQ(Text(flagItem), "No");

    // The items are not rebuilt. A text stored at construction or at the first call would still
    // read "7", "first" and "No".
    number = -12;
    name = u"second";
    flag = true;
    EXPECT_EQ(Text(intItem), "-12");
    EXPECT_EQ(Text(stringItem), "second");
    EXPECT_EQ(Text(flagItem), "Yes");
}

} // namespace
