/*
 * Checks the item trees that RootItem, TableItem, PlaceholderItem and BuildTableItems describe for
 * a schema, with no window involved. Each test builds a CTableNode in memory, writes the wanted
 * result as nested Expected values, and hands both to ExpectItems, which walks the two trees in
 * step. Nodes are compared by address, so the pointers returned while the table is filled are kept
 * and reused in the expectation. The table must therefore outlive the comparison.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDbTypes.h"
#include "schema/ColumnRecord.h"
#include "schema/SchemaTreeItems.h"
#include "schema/TableNode.h"

namespace {

// What one item must be: its text, images, the node it carries (null for none) and its children.
struct Expected {
    std::u16string text;
    int image;
    int selectedImage;
    // Borrowed from the table under test and compared by address: an item carrying an equal but
    // different node fails.
    const CSchemaNode* node;
    std::vector<Expected> children;
};

// Compares depth first and extends path at each level, so a failure names its place, such as "with
// both/Indexes/PK_t".
void ExpectItems(const std::vector<TreeItem>& actual, const std::vector<Expected>& expected, const std::string& path)
{
    // The sizes must match before expected[i] is read. A mismatch leaves this call alone: the
    // callers go on with the remaining siblings.
    ASSERT_EQ(actual.size(), expected.size()) << "children of " << path;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const std::string where = path + "/" + Utf16ToUtf8(expected[i].text);
        EXPECT_EQ(actual[i].text, expected[i].text) << where;
        EXPECT_EQ(actual[i].image, expected[i].image) << where;
        EXPECT_EQ(actual[i].selectedImage, expected[i].selectedImage) << where;
        EXPECT_EQ(actual[i].node, expected[i].node) << where;
        ExpectItems(actual[i].children, expected[i].children, where);
    }
}

CColumnNode* AddColumn(CTableNode& table, const std::u16string& name, bool primaryKey)
{
    // Zeroed first, because the copy below writes no terminator: the zeros after the last
    // character end the name. The name must therefore be shorter than the field.
    ColumnRecord record{};
    std::copy(name.begin(), name.end(), record.name);
    record.type = DBTYPE_I4;
    record.size = 4;
    CColumnNode* column = table.GetColumns().Add(std::make_unique<CColumnNode>(record));
    // The flag decides the images expected below: 7/8 for a key column, 5/6 for another.
    column->SetPrimaryKey(primaryKey);
    return column;
}

TEST(SchemaTreeItemsTest, RootTableAndPlaceholder)
{
    ExpectItems({RootItem(u"/data/my db.sdf")}, {{u"/data/my db.sdf", 0, 0, nullptr, {}}}, "");

    CTableNode table(u"Orders");
    ExpectItems({TableItem(table)}, {{u"Orders", 1, 2, &table, {{u"*", 3, 4, nullptr, {}}}}}, "");
    ExpectItems({PlaceholderItem()}, {{u"*", 3, 4, nullptr, {}}}, "");
}

TEST(SchemaTreeItemsTest, ExpandedTable)
{
    // Which groups appear depends only on which arrays are empty; the order is always the same.
    struct Case {
        const char* name;
        bool indexes;
        bool foreignKeys;
    };
    const std::vector<Case> cases = {
        {"columns only", false, false},
        {"with indexes", true, false},
        {"with foreign keys", false, true},
        {"with both", true, true},
    };
    for (const Case& c : cases) {
        CTableNode table(u"t");
        CColumnNode* id = AddColumn(table, u"id", true);
        // A column named like the placeholder still gets a column's images and node, where
        // PlaceholderItem has 3/4 and null.
        CColumnNode* name = AddColumn(table, u"*", false);
        std::vector<Expected> expected = {
            {u"Columns", 3, 4, nullptr, {{u"id", 7, 8, id, {}}, {u"*", 5, 6, name, {}}}},
        };
        if (c.indexes) {
            // PK_t and IX_empty share their second flag and differ in the first, yet expect 7/8
            // and 9/10: the second flag alone does not give an index the key images.
            CIndexNode* pk = table.GetIndexes().Add(std::make_unique<CIndexNode>(u"PK_t", true, true));
            CIndexColumnNode* pkColumn = pk->GetColumns().Add(std::make_unique<CIndexColumnNode>(u"id", SHORT{1}));
            CIndexNode* byName = table.GetIndexes().Add(std::make_unique<CIndexNode>(u"IX_name", false, false));
            // The numbers 2 and 1 run against the order of adding. The expected children are "*"
            // then "id", so the items follow the array and are not sorted by number.
            CIndexColumnNode* nameColumn = byName->GetColumns().Add(std::make_unique<CIndexColumnNode>(u"*", SHORT{2}));
            CIndexColumnNode* idColumn = byName->GetColumns().Add(std::make_unique<CIndexColumnNode>(u"id", SHORT{1}));
            CIndexNode* empty = table.GetIndexes().Add(std::make_unique<CIndexNode>(u"IX_empty", false, true));
            expected.push_back(
                {u"Indexes",
                 3,
                 4,
                 nullptr,
                 {{u"PK_t", 7, 8, pk, {{u"id", 7, 8, pkColumn, {}}}},
                  {u"IX_name", 9, 10, byName, {{u"*", 7, 8, nameColumn, {}}, {u"id", 7, 8, idColumn, {}}}},
                  {u"IX_empty", 9, 10, empty, {}}}});
        }
        if (c.foreignKeys) {
            CForeignKeyNode* first =
                table.GetForeignKeys().Add(std::make_unique<CForeignKeyNode>(u"FK_t_1", u"p", 0, 1));
            // Each pair has two different names so that the label is unambiguous: the item shows
            // "a", not "x".
            CForeignKeyColumnNode* a = first->GetColumns().Add(std::make_unique<CForeignKeyColumnNode>(u"a", u"x"));
            CForeignKeyColumnNode* b = first->GetColumns().Add(std::make_unique<CForeignKeyColumnNode>(u"b", u"y"));
            CForeignKeyNode* second = table.GetForeignKeys().Add(std::make_unique<CForeignKeyNode>(u"fk2", u"q", 2, 3));
            CForeignKeyColumnNode* c2 = second->GetColumns().Add(std::make_unique<CForeignKeyColumnNode>(u"id", u"id"));
            expected.push_back({u"Foreign Keys",
                                3,
                                4,
                                nullptr,
                                {{u"FK_t_1", 11, 12, first, {{u"a", 7, 8, a, {}}, {u"b", 7, 8, b, {}}}},
                                 {u"fk2", 11, 12, second, {{u"id", 7, 8, c2, {}}}}}});
        }
        ExpectItems(BuildTableItems(table), expected, c.name);
    }
}

// The other two groups vanish when their arrays are empty; this one stays, with no children.
TEST(SchemaTreeItemsTest, TableWithoutColumnsStillHasTheColumnsGroup)
{
    CTableNode table(u"t");
    ExpectItems(BuildTableItems(table), {{u"Columns", 3, 4, nullptr, {}}}, "");
}

} // namespace
