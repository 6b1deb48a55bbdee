/*
 * Checks the schema tree's nodes: the rows they show, the facts a column takes from its record,
 * and how nodes own their children and rows. MakeColumn builds the records that column nodes are
 * made from, and RowsOf flattens a node's property items into label and value pairs, so one
 * comparison covers labels, values, order and count. The later tests work on a table with columns,
 * indexes and foreign keys below it, added through arrays that take ownership and hand back a raw
 * pointer. The last one uses rows that log their own destruction to fix the order in which a tree
 * is taken down.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDbTypes.h"
#include "schema/ColumnRecord.h"
#include "schema/TableNode.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Label and value text of every row, in order.
Rows RowsOf(const CSchemaNode& node)
{
    Rows rows;
    const CPropertyItemArray& items = node.GetProperties();
    for (std::size_t i = 0; i < items.GetCount(); ++i)
        rows.emplace_back(Utf16ToUtf8(items.GetAt(i)->GetName()), Utf16ToUtf8(items.GetAt(i)->GetValueText()));
    return rows;
}

// Builds a record with a name of at most 128 units in its 129-unit field. The identity arguments
// default to 0, which makes an ordinary column.
ColumnRecord MakeColumn(const std::u16string& name, DBTYPE type, DWORD flags, DWORD size, SHORT autoIncrement = 0,
                        LONG seed = 0, LONG increment = 0)
{
    // The braces zero the record. The copy below writes no terminator, so the name's end depends
    // on this.
    ColumnRecord record{};
    // A longer name is cut without notice: 135 units leave the first 128 here, and the caller has
    // to set wholeName to keep the rest.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 128), record.name);
    record.type = type;
    record.flags = flags;
    record.size = size;
    record.ordinal = 1;
    record.autoIncrement = autoIncrement;
    record.seed = seed;
    record.increment = increment;
    return record;
}

TEST(SchemaNodeTest, RowsOfEachNodeKind)
{
    struct Case {
        const char* name;
        // A factory rather than a node, because the vector copies its cases from an initializer
        // list and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<CSchemaNode>()> make;
        LONG tableFlag;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"table", [] { return std::make_unique<CTableNode>(u"Orders"); }, 1, {{"Name", "Orders"}}},
        {"identity column",
         [] {
             // The auto-increment value is -1 here and 1 in the next case, and both must show
             // Identity as "Yes", so a test against just one of them would fail.
             return std::make_unique<CColumnNode>(
                 MakeColumn(u"id", DBTYPE_I8, DBCOLUMNFLAGS_ISFIXEDLENGTH, 8, -1, 1, 1));
         },
         0,
         {{"Name", "id"},
          {"Primary key", "No"},
          {"Identity", "Yes"},
          {"Seed", "1"},
          {"Increment", "1"},
          {"OLE DB Type", "DBTYPE_I8"},
          {"Size", "8"},
          {"Nullable", "No"}}},
        {"identity column with other seed and increment",
         [] { return std::make_unique<CColumnNode>(MakeColumn(u"n", DBTYPE_I4, 0, 4, 1, -5, 2147483647)); },
         0,
         {{"Name", "n"},
          {"Primary key", "No"},
          {"Identity", "Yes"},
          {"Seed", "-5"},
          {"Increment", "2147483647"},
          {"OLE DB Type", "DBTYPE_I4"},
          {"Size", "4"},
          {"Nullable", "No"}}},
        {"nullable column",
         [] { return std::make_unique<CColumnNode>(MakeColumn(u"note", DBTYPE_WSTR, DBCOLUMNFLAGS_ISNULLABLE, 1024)); },
         0,
         {{"Name", "note"},
          {"Primary key", "No"},
          {"Identity", "No"},
          {"OLE DB Type", "DBTYPE_WSTR"},
          {"Size", "1024"},
          {"Nullable", "Yes"}}},
        {"seed and increment of a column that is no identity stay hidden",
         [] {
             // Seed and increment are both 9 while autoIncrement is 0, so the two rows must be
             // left out altogether, not shown empty or as zero.
             return std::make_unique<CColumnNode>(MakeColumn(
                 u"blob", DBTYPE_BYTES, DBCOLUMNFLAGS_ISLONG | DBCOLUMNFLAGS_ISNULLABLE, 2147483647, 0, 9, 9));
         },
         0,
         {{"Name", "blob"},
          {"Primary key", "No"},
          {"Identity", "No"},
          {"OLE DB Type", "DBTYPE_BYTES"},
          {"Size", "2147483647"},
          {"Nullable", "Yes"}}},
        {"other flags do not make a column nullable",
         [] {
             // Every flag bit is set except the nullable one, so a test for any nonzero flags
             // would wrongly show "Yes". Type 129 has no name, and its row stays with an empty
             // value.
             return std::make_unique<CColumnNode>(
                 MakeColumn(u"c", 129, ~static_cast<DWORD>(DBCOLUMNFLAGS_ISNULLABLE), 10));
         },
         0,
         {{"Name", "c"},
          {"Primary key", "No"},
          {"Identity", "No"},
          {"OLE DB Type", ""},
          {"Size", "10"},
          {"Nullable", "No"}}},
        {"index",
         [] { return std::make_unique<CIndexNode>(u"IX_name", false, true); },
         0,
         {{"Name", "IX_name"}, {"Primary key", "No"}, {"Unique", "Yes"}}},
        {"primary-key index",
         [] { return std::make_unique<CIndexNode>(u"PK_t", true, true); },
         0,
         {{"Name", "PK_t"}, {"Primary key", "Yes"}, {"Unique", "Yes"}}},
        {"index column, descending",
         [] { return std::make_unique<CIndexColumnNode>(u"when", SHORT{2}); },
         0,
         {{"Name", "when"}, {"Collation", "DESC"}}},
        {"foreign key",
         [] { return std::make_unique<CForeignKeyNode>(u"FK_t_1", u"parent", 1, 3); },
         0,
         {{"Name", "FK_t_1"}, {"Target table", "parent"}, {"On update", "CASCADE"}, {"On delete", "SET DEFAULT"}}},
        {"foreign-key column",
         [] { return std::make_unique<CForeignKeyColumnNode>(u"parent_id", u"id"); },
         0,
         {{"Name", "parent_id"}, {"Match column", "id"}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSchemaNode> node = c.make();
        // Compares whole vectors, so a row that is missing, extra or out of place fails as a wrong
        // text does.
        EXPECT_EQ(RowsOf(*node), c.rows) << c.name;
        EXPECT_EQ(node->GetTableFlag(), c.tableFlag) << c.name;
        EXPECT_EQ(node->IsTable(), c.tableFlag != 0) << c.name;
    }
}

TEST(SchemaNodeTest, ColumnKeepsTheRecordsFacts)
{
    // Seed 3 and increment 4 belong to a column that is no identity. The getters still return
    // them, so the hiding concerns the rows and not the stored values.
    const ColumnRecord record = MakeColumn(u"price", DBTYPE_NUMERIC, DBCOLUMNFLAGS_ISNULLABLE, 19, 0, 3, 4);
    CColumnNode column(record);
    EXPECT_EQ(column.GetName(), u"price");
    EXPECT_EQ(column.GetType(), DBTYPE_NUMERIC);
    EXPECT_EQ(column.GetSize(), 19);
    EXPECT_EQ(column.GetSeed(), 3);
    EXPECT_EQ(column.GetIncrement(), 4);
    EXPECT_FALSE(column.IsIdentity());
    EXPECT_TRUE(column.IsNullable());
    EXPECT_FALSE(column.IsPrimaryKey());
}

TEST(SchemaNodeTest, ColumnNameReadsNoFurtherThanItsField)
{
    // A record whose name fills all 129 units with no terminating zero.
    ColumnRecord record = MakeColumn(u"", DBTYPE_I4, 0, 4);
    // This overwrites the last unit too, the one MakeColumn leaves zero. A constructor that looked
    // for a terminator without a limit would run on into the fields behind the name; it has to
    // stop at 129 units.
    std::fill(std::begin(record.name), std::end(record.name), u'x');
    CColumnNode column(record);
    EXPECT_EQ(column.GetName(), std::u16string(129, u'x'));

    // The longest name that MakeColumn copies whole, which still leaves the terminating zero in
    // unit 129.
    const std::u16string longest(128, u'\u00e9');
    CColumnNode full(MakeColumn(longest, DBTYPE_I4, 0, 4));
    EXPECT_EQ(full.GetName(), longest);

    // A name the field cuts comes whole beside it.
    const std::u16string whole = longest + u"_LONGER";
    ColumnRecord cut = MakeColumn(whole, DBTYPE_I4, 0, 4);
    // The field holds the first 128 units, so without this pointer the name would lack "_LONGER".
    // The record borrows the buffer of whole, which must therefore live until the node has been
    // built.
    cut.wholeName = whole.c_str();
    EXPECT_EQ(CColumnNode(cut).GetName(), whole);
}

TEST(SchemaNodeTest, PrimaryKeySetAfterConstructionShowsYes)
{
    CColumnNode column(MakeColumn(u"a", DBTYPE_I4, 0, 4));
    // Row 1 is the second row, after "Name". The extra parentheses keep the commas of the pair
    // type from splitting the macro's arguments.
    ASSERT_EQ(RowsOf(column)[1], (std::pair<std::string, std::string>("Primary key", "No")));
    column.SetPrimaryKey(true);
    EXPECT_TRUE(column.IsPrimaryKey());
    // The rows are read again from the same node, so the existing item has to follow the changed
    // flag.
    EXPECT_EQ(RowsOf(column)[1], (std::pair<std::string, std::string>("Primary key", "Yes")));
}

TEST(SchemaNodeTest, NodeArraysKeepAppendOrderAndOwnership)
{
    CTableNode table(u"t");
    EXPECT_TRUE(table.GetColumns().IsEmpty());
    EXPECT_TRUE(table.GetIndexes().IsEmpty());
    EXPECT_TRUE(table.GetForeignKeys().IsEmpty());

    // Adding null returns null and leaves the array as it was: the count below is 2 after three
    // calls.
    EXPECT_EQ(table.GetColumns().Add(nullptr), nullptr);
    // The array owns the node, and the returned pointer stays usable as long as the table keeps
    // it. B goes in before A so that an array sorted by name would be noticed.
    CColumnNode* b = table.GetColumns().Add(std::make_unique<CColumnNode>(MakeColumn(u"B", DBTYPE_I4, 0, 4)));
    CColumnNode* a = table.GetColumns().Add(std::make_unique<CColumnNode>(MakeColumn(u"A", DBTYPE_I4, 0, 4)));
    ASSERT_EQ(table.GetColumns().GetCount(), 2u);
    EXPECT_EQ(table.GetColumns().GetAt(0), b);
    EXPECT_EQ(table.GetColumns().GetAt(1), a);
    EXPECT_EQ(a->GetName(), u"A");
}

// A row that writes its label into a log when it goes, so that the log shows the order in which the
// nodes' own parts are destroyed.
class CLoggedItem : public CPropertyItem {
public:
    CLoggedItem(std::u16string_view name, std::vector<std::string>* log) : CPropertyItem(name), m_log(log) {}
    // The name can still be read here, because the base class part is destroyed after this body
    // has run.
    ~CLoggedItem() override { m_log->push_back(Utf16ToUtf8(GetName())); }
    std::u16string GetValueText() const override { return {}; }

private:
    // Not owned; the log must outlive every item that points to it.
    std::vector<std::string>* m_log;
};

TEST(SchemaNodeTest, DestructionOrder)
{
    // Declared before the table, so it is still there if the table is destroyed on leaving the
    // test.
    std::vector<std::string> log;
    // Appends a logging row behind those the node made for itself, which write nothing to the log.
    auto logged = [&log](CSchemaNode& node, const char16_t* label) {
        node.GetProperties().Add(std::make_unique<CLoggedItem>(label, &log));
    };

    // The table's own rows are added first but expected last, so the order of these calls does not
    // decide the result.
    auto table = std::make_unique<CTableNode>(u"t");
    logged(*table, u"table row 1");
    logged(*table, u"table row 2");
    for (const char16_t* name : {u"c1", u"c2"}) {
        auto* column = table->GetColumns().Add(std::make_unique<CColumnNode>(MakeColumn(name, DBTYPE_I4, 0, 4)));
        logged(*column, name);
    }
    for (const char16_t* name : {u"i1", u"i2"}) {
        auto* index = table->GetIndexes().Add(std::make_unique<CIndexNode>(name, false, false));
        for (const char16_t* suffix : {u"a", u"b"}) {
            auto* column =
                index->GetColumns().Add(std::make_unique<CIndexColumnNode>(std::u16string(name) + suffix, SHORT{1}));
            logged(*column, (std::u16string(name) + suffix).c_str());
        }
        logged(*index, name);
    }
    auto* foreignKey = table->GetForeignKeys().Add(std::make_unique<CForeignKeyNode>(u"f1", u"p", 0, 0));
    auto* pair = foreignKey->GetColumns().Add(std::make_unique<CForeignKeyColumnNode>(u"f1a", u"id"));
    logged(*pair, u"f1a");
    logged(*foreignKey, u"f1");

    table.reset();
    // Children go before their parent's own rows: "i1a" and "i1b" come before "i1", and the
    // table's rows close the list. The table lets go of its columns first, then its indexes, then
    // its foreign keys, and the entries within an array go from first to last.
    const std::vector<std::string> expected = {
        "c1", "c2", "i1a", "i1b", "i1", "i2a", "i2b", "i2", "f1a", "f1", "table row 1", "table row 2",
    };
    EXPECT_EQ(log, expected);
}

} // namespace
