/*
 * Checks how CPropSetBuilder grows, fills and empties a property set, reading the DBPROPSET fields
 * directly as a provider would. A new set has no array, adding appends at the end, and clearing
 * returns the set to that first state with its GUID kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/oledb/OleDb.h"
#include "db/PropSetBuilder.h"

namespace {

// An all-zero column id names no single column, so the property holds for the rowset or data
// source as a whole.
void ExpectRequiredForEveryColumn(const DBPROP& prop)
{
    EXPECT_EQ(prop.dwOptions, DBPROPOPTIONS_REQUIRED);
    EXPECT_TRUE(prop.colid.uGuid.guid == GUID_NULL);
    EXPECT_EQ(prop.colid.eKind, 0u);
    EXPECT_EQ(prop.colid.uName.pwszName, nullptr);
}

TEST(PropSetBuilder, StartsEmptyWithItsGuid)
{
    CPropSetBuilder set(DBPROPSET_ROWSET);
    EXPECT_TRUE(set.guidPropertySet == DBPROPSET_ROWSET);
    EXPECT_EQ(set.cProperties, 0u);
    EXPECT_EQ(set.rgProperties, nullptr);
}

TEST(PropSetBuilder, AppendsRequiredStringAndBoolProperties)
{
    CPropSetBuilder set(DBPROPSET_DBINIT);
    const char16_t text[] = u"file.sdf";
    ASSERT_TRUE(set.AddStringProperty(DBPROP_INIT_DATASOURCE, text));
    // 7 instead of 1 shows that a nonzero value is turned into VARIANT_TRUE, which is -1, and not
    // stored as given.
    ASSERT_TRUE(set.AddBoolProperty(DBPROP_BOOKMARKS, 7));
    ASSERT_TRUE(set.AddBoolProperty(DBPROP_QUICKRESTART, 0));
    ASSERT_EQ(set.cProperties, 3u);

    const DBPROP& name = set.rgProperties[0];
    EXPECT_EQ(name.dwPropertyID, DBPROP_INIT_DATASOURCE);
    EXPECT_EQ(name.vValue.vt, VT_BSTR);
    EXPECT_NE(name.vValue.bstrVal, text); // a copy the set owns
    EXPECT_EQ(std::u16string(name.vValue.bstrVal), u"file.sdf");
    EXPECT_EQ(set.rgProperties[1].vValue.vt, VT_BOOL);
    EXPECT_EQ(set.rgProperties[1].vValue.boolVal, VARIANT_TRUE);
    EXPECT_EQ(set.rgProperties[2].vValue.boolVal, VARIANT_FALSE);
    for (ULONG i = 0; i < set.cProperties; ++i)
        ExpectRequiredForEveryColumn(set.rgProperties[i]);
}

TEST(PropSetBuilder, AStringThatCannotBeMadeIsLeftOut)
{
    CPropSetBuilder set(DBPROPSET_DBINIT);
    // A failed add must not raise the count, or the set would hold a property without a value.
    EXPECT_FALSE(set.AddStringProperty(DBPROP_INIT_DATASOURCE, nullptr));
    EXPECT_EQ(set.cProperties, 0u);
}

TEST(PropSetBuilder, ClearEmptiesTheSetAndItCanGrowAgain)
{
    CPropSetBuilder set(DBPROPSET_DBINIT);
    set.AddStringProperty(DBPROP_INIT_DATASOURCE, u"a");
    set.Clear();
    EXPECT_EQ(set.cProperties, 0u);
    EXPECT_EQ(set.rgProperties, nullptr);
    EXPECT_TRUE(set.guidPropertySet == DBPROPSET_DBINIT);
    // Adding after Clear has to start a new array, since rgProperties is null by then.
    ASSERT_TRUE(set.AddStringProperty(DBPROP_INIT_DATASOURCE, u"b"));
    EXPECT_EQ(std::u16string(set.rgProperties[0].vValue.bstrVal), u"b");
}

} // namespace
