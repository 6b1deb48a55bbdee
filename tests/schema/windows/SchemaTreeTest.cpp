#include <functional>
#include <string>
#include <vector>

#include <QTreeWidget>

#include "FixtureDb.h"
#include "RecordingProvider.h"
#include "TempDir.h"
#include "WindowTesting.h"
#include "platform/classlib/GdiObject.h"
#include "platform/classlib/WndClass.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "schema/windows/PropertyList.h"
#include "schema/SchemaNode.h"
#include "schema/windows/SchemaTree.h"
#include "schema/TableNode.h"

#include <gtest/gtest.h>

namespace {

// An item as the user sees it: text, images, and the items below it (only those of open items).
struct Shown {
    std::u16string text;
    int image;
    int selectedImage;
    std::vector<Shown> children;
    // Compares the children too, in order and at every depth, so one EXPECT_EQ covers a whole
    // branch.
    bool operator==(const Shown&) const = default;
};

// Lets GoogleTest print a mismatch readably: a group with one key column reads "Columns 3/4 { Id
// 7/8 }".
std::ostream& operator<<(std::ostream& out, const Shown& item)
{
    out << Utf16ToUtf8(item.text) << " " << item.image << "/" << item.selectedImage;
    if (!item.children.empty()) {
        out << " {";
        for (const Shown& child : item.children)
            out << " " << child;
        out << " }";
    }
    return out;
}

// The tree and the list in a window of their own, on a database built by the test.
class SchemaTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const WCHAR* white = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(m_parent.CreateEx(0, white, u"Parent", WS_OVERLAPPED, RECT{0, 0, 240, 600}, nullptr, 0));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                  RECT{0, 0, 240, 440}, &m_parent, 101));
        ASSERT_TRUE(
            m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{0, 440, 240, 600}, &m_parent, 102));
        // Connects the two controls before anything is filled or selected; the selection tests
        // read their rows from this list.
        m_tree.SetPropertyList(&m_list);
        m_parent.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        // Destroying the parent takes the tree and the list with it, while COM is still
        // initialised.
        m_parent.DestroyWindow();
        Pump();
        CoUninitialize();
    }

    // The name is just the text for the root; the database file is test.sdf whatever is passed.
    void Open(const std::string& sql, const std::u16string& name = u"test.sdf")
    {
        const std::string path = m_dir.File("test.sdf");
        CreateDatabase(path, sql);
        ASSERT_TRUE(SUCCEEDED(m_connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE)));
        ASSERT_TRUE(SUCCEEDED(m_connection.OpenSession()));
        // Fill reads through the session, so the connection and its session must be open by now.
        m_tree.Fill(name, m_connection.GetSession());
        Pump();
    }

    // Copies the item and all below it, whether or not it is open: a closed, unread table comes
    // back with its "*" child.
    Shown ShownItem(HTREEITEM item)
    {
        Shown shown{m_tree.GetItemText(item), 0, 0, {}};
        m_tree.GetItemImage(item, shown.image, shown.selectedImage);
        for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
            shown.children.push_back(ShownItem(child));
        return shown;
    }
    Shown Everything() { return ShownItem(m_tree.GetRootItem()); }

    // Follows the texts down from the root, taking the first exact match at each level. An empty
    // path gives the root; a level without a match gives null. Names below a table are found only
    // after it has been opened.
    HTREEITEM Find(const std::vector<std::u16string>& path)
    {
        HTREEITEM item = m_tree.GetRootItem();
        for (const std::u16string& text : path) {
            HTREEITEM child = m_tree.GetChildItem(item);
            while (child && m_tree.GetItemText(child) != text)
                child = m_tree.GetNextSiblingItem(child);
            item = child;
            if (!item)
                return nullptr;
        }
        return item;
    }

    // The user's tap on the item's button.
    void Expand(HTREEITEM item)
    {
        auto* widget = qobject_cast<QTreeWidget*>(WidgetOf(&m_tree));
        // The tree's item handle is the address of the Qt item, which is why it can be cast.
        const QRect rect = widget->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
        // An item hidden under a closed parent has an empty rectangle, so forgetting to open the
        // parent fails here instead of tapping elsewhere.
        ASSERT_FALSE(rect.isEmpty());
        // The button sits in the indentation left of the item, so the tap goes half an indentation
        // before its edge: with left 40 and indentation 20, x is 30. The tap toggles, so a second
        // call closes the item.
        Tap(ClientOf(&m_tree), QPoint(rect.left() - widget->indentation() / 2, rect.center().y()));
    }
    void Select(HTREEITEM item)
    {
        auto* widget = qobject_cast<QTreeWidget*>(WidgetOf(&m_tree));
        const QRect rect = widget->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
        ASSERT_FALSE(rect.isEmpty());
        // The centre lies on the item itself, away from the button, so this selects.
        Tap(ClientOf(&m_tree), rect.center());
    }

    // Members are destroyed in reverse order, so the folder outlasts the connection to the file
    // inside it, and the connection outlasts the tree filled from its session.
    TempDir m_dir;
    CDbConnection m_connection;
    CWnd m_parent;
    CSchemaTree m_tree;
    CPropertyList m_list;
};

Shown Item(const char16_t* text, int image, int selected, std::vector<Shown> children = {})
{
    return Shown{text, image, selected, std::move(children)};
}

TEST_F(SchemaTreeTest, FillShowsTheRootOpenWithEachTableThenEachViewClosedOverItsPlaceholder)
{
    Open("CREATE VIEW v AS SELECT * FROM b; CREATE TABLE b (x INT); CREATE TABLE A (y INT);"
         "CREATE VIEW \"a view\" AS SELECT 1;",
         u"my file.sdf");
    EXPECT_EQ(Everything(),
              Item(u"my file.sdf", 0, 0,
                   {Item(u"A", 1, 2, {Item(u"*", 3, 4)}), Item(u"b", 1, 2, {Item(u"*", 3, 4)}),
                    Item(u"a view", 13, 14, {Item(u"*", 3, 4)}), Item(u"v", 13, 14, {Item(u"*", 3, 4)})}));
    EXPECT_TRUE(m_tree.IsExpanded(m_tree.GetRootItem()));
    EXPECT_FALSE(m_tree.IsExpanded(Find({u"A"})));
}

TEST_F(SchemaTreeTest, DatabaseWithoutTablesShowsTheRootAlone)
{
    Open("PRAGMA user_version = 1;");
    EXPECT_EQ(Everything(), Item(u"test.sdf", 0, 0));
}

TEST_F(SchemaTreeTest, AViewExpandsToItsColumnsAndIsOpenedAsATableIs)
{
    Open("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); CREATE VIEW v AS SELECT id, upper(name) AS loud FROM t;"
         "CREATE VIEW broken AS SELECT * FROM gone;");
    HTREEITEM view = Find({u"v"});
    Expand(view);
    EXPECT_EQ(ShownItem(view), Item(u"v", 13, 14, {Item(u"Columns", 3, 4, {Item(u"id", 5, 6), Item(u"loud", 5, 6)})}));
    Select(view);
    EXPECT_TRUE(m_tree.IsTableSelected());
    EXPECT_EQ(ReportRows(m_list),
              (std::vector<std::pair<std::u16string, std::u16string>>{
                  {u"Name", u"v"}, {u"Definition", u"CREATE VIEW v AS SELECT id, upper(name) AS loud FROM t"}}));
    // A view the engine cannot read keeps its rows and shows nothing below it.
    HTREEITEM broken = Find({u"broken"});
    Expand(broken);
    EXPECT_EQ(m_tree.GetChildItem(broken), nullptr);
    Select(broken);
    EXPECT_EQ(ReportRows(m_list).size(), 2u);
}

TEST_F(SchemaTreeTest, ExpandingATableShowsItsGroupsWithTheirImages)
{
    Open("CREATE TABLE Customers (Id INTEGER PRIMARY KEY);"
         "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, CustomerId INT CONSTRAINT FK_Cust REFERENCES Customers (Id),"
         " Total REAL);"
         "CREATE INDEX IX_Total ON Orders (Total, CustomerId);");
    HTREEITEM orders = Find({u"Orders"});
    Expand(orders);
    // The groups are opened in turn because the index and the foreign key inside them must be
    // visible before they can be tapped.
    for (const char16_t* group : {u"Columns", u"Indexes", u"Foreign Keys"})
        Expand(Find({u"Orders", group}));
    Expand(Find({u"Orders", u"Indexes", u"IX_Total"}));
    Expand(Find({u"Orders", u"Foreign Keys", u"FK_Cust"}));
    // Index columns follow the index, Total before CustomerId, not the table. The foreign key
    // lists its own table's column, CustomerId, and not the referenced Id.
    const Shown expected =
        Item(u"Orders", 1, 2,
             {Item(u"Columns", 3, 4, {Item(u"Id", 7, 8), Item(u"CustomerId", 5, 6), Item(u"Total", 5, 6)}),
              Item(u"Indexes", 3, 4,
                   {Item(u"PK_Orders", 7, 8, {Item(u"Id", 7, 8)}),
                    Item(u"IX_Total", 9, 10, {Item(u"Total", 7, 8), Item(u"CustomerId", 7, 8)})}),
              Item(u"Foreign Keys", 3, 4, {Item(u"FK_Cust", 11, 12, {Item(u"CustomerId", 7, 8)})})});
    EXPECT_EQ(ShownItem(orders), expected);
}

// Items with the same pictures share one icon (a tree of thousands of tables would otherwise hold
// pixmaps per item), and the icon still has both the normal and the selected picture.
TEST_F(SchemaTreeTest, ItemsWithTheSamePicturesShareOneIcon)
{
    Open("CREATE TABLE a (x); CREATE TABLE b (y); CREATE TABLE c (z);");
    const auto icon = [](HTREEITEM item) { return reinterpret_cast<QTreeWidgetItem*>(item)->icon(0); };
    const QIcon first = icon(Find({u"a"}));
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first.pixmap(16, QIcon::Normal).toImage() == first.pixmap(16, QIcon::Selected).toImage());
    for (const char16_t* table : {u"b", u"c"})
        EXPECT_EQ(icon(Find({table})).cacheKey(), first.cacheKey());
    Expand(Find({u"a"}));
    EXPECT_NE(icon(Find({u"a", u"Columns"})).cacheKey(), first.cacheKey());
}

TEST_F(SchemaTreeTest, TableWithoutIndexesOrForeignKeysShowsOnlyColumns)
{
    // Without a primary key there is no key index either, so the Indexes group is missing as well.
    Open("CREATE TABLE T (a INT, b TEXT);");
    HTREEITEM table = Find({u"T"});
    Expand(table);
    EXPECT_EQ(ShownItem(table), Item(u"T", 1, 2, {Item(u"Columns", 3, 4, {Item(u"a", 5, 6), Item(u"b", 5, 6)})}));
}

TEST_F(SchemaTreeTest, SelectingAnItemShowsItsNodesRows)
{
    Open("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name NVARCHAR(20) NOT NULL);");
    Expand(Find({u"T"}));
    Expand(Find({u"T", u"Columns"}));
    using RowTexts = std::vector<std::pair<std::u16string, std::u16string>>;
    struct Case {
        const char* name;
        std::vector<std::u16string> path;
        std::size_t rows;
        bool table;
    };
    const std::vector<Case> cases = {
        {"table", {u"T"}, 3, true},
        {"root", {}, 7, false},
        {"group", {u"T", u"Columns"}, 0, false},
        {"column", {u"T", u"Columns", u"Name"}, 9, false},
        {"identity column", {u"T", u"Columns", u"Id"}, 11, false},
    };
    for (const Case& c : cases) {
        Select(Find(c.path));
        EXPECT_EQ(ReportRows(m_list).size(), c.rows) << c.name;
        EXPECT_EQ(m_tree.IsTableSelected(), c.table) << c.name;
    }
    Select(Find({u"T"}));
    EXPECT_EQ(ReportRows(m_list),
              (RowTexts{{u"Name", u"T"},
                        {u"Kind", u"rowid"},
                        {u"Definition", u"CREATE TABLE T (Id INTEGER PRIMARY KEY, Name NVARCHAR(20) NOT NULL)"}}));
    // A column's rows in the engine's words come after the others.
    Select(Find({u"T", u"Columns", u"Name"}));
    const RowTexts column = ReportRows(m_list);
    ASSERT_EQ(column.size(), 9u);
    EXPECT_EQ(RowTexts(column.begin() + 6, column.end()),
              (RowTexts{{u"Declared type", u"NVARCHAR(20)"}, {u"Default", u""}, {u"Collation", u"BINARY"}}));
    Select(Find({}));
    EXPECT_EQ(ReportRows(m_list).at(6), (std::pair<std::u16string, std::u16string>{u"Application id", u"0"}));
}

TEST_F(SchemaTreeTest, NamesAreShownExactlyAsStored)
{
    // A doubled quote inside a quoted SQL name stands for one quote, and the brackets are not part
    // of x y. The spaces at both ends belong to the name and must survive.
    Open("CREATE TABLE \"  odd \"\"name\"\" * \" (\"*\" INT, [x y] TEXT);");
    HTREEITEM table = Find({u"  odd \"name\" * "});
    ASSERT_NE(table, nullptr);
    Expand(table);
    Expand(Find({u"  odd \"name\" * ", u"Columns"}));
    EXPECT_EQ(ShownItem(table),
              Item(u"  odd \"name\" * ", 1, 2, {Item(u"Columns", 3, 4, {Item(u"*", 5, 6), Item(u"x y", 5, 6)})}));
}

TEST_F(SchemaTreeTest, TablesWhoseNamesReadAlikeEachShowTheirOwnNameAndColumns)
{
    // The name field keeps 128 characters: the longer name begins with the whole of the shorter.
    const std::string shorter(128, 'L'), longer = shorter + "_LONGER";
    // Bytes that are not UTF-8 beside the name that really holds U+FFFD, which each of them would
    // read as were they replaced; the program holds each byte as U+DC80 + (byte - 0x80).
    const std::string bytes = "CREATE TABLE \"n\xEF\xBF\xBD\"(r); CREATE TABLE \"n\xFF\"(\"b\xFF\");"
                              "CREATE TABLE \"n\xC0\xAF\"(o1, o2, o3);";
    Open("CREATE TABLE \"" + shorter + "\"(s); CREATE TABLE \"" + longer + "\"(l1, l2);" + bytes);
    struct Case {
        std::u16string table;
        std::vector<std::u16string> columns;
        std::u16string definition; // its own CREATE text, never another's
    };
    const Case cases[] = {
        {Utf8ToUtf16(shorter), {u"s"}, u"CREATE TABLE \"" + Utf8ToUtf16(shorter) + u"\"(s)"},
        {Utf8ToUtf16(longer), {u"l1", u"l2"}, u"CREATE TABLE \"" + Utf8ToUtf16(longer) + u"\"(l1, l2)"},
        {u"n\uFFFD", {u"r"}, u"CREATE TABLE \"n\uFFFD\"(r)"},
        {u"n\xDCFF", {u"b\xDCFF"}, u"CREATE TABLE \"n\xDCFF\"(\"b\xDCFF\")"},
        {u"n\xDCC0\xDCAF", {u"o1", u"o2", u"o3"}, u"CREATE TABLE \"n\xDCC0\xDCAF\"(o1, o2, o3)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.size());
        HTREEITEM table = Find({c.table});
        ASSERT_NE(table, nullptr);
        Expand(table);
        Expand(Find({c.table, u"Columns"}));
        Shown columns{u"Columns", 3, 4, {}};
        for (const std::u16string& column : c.columns)
            columns.children.push_back(Shown{column, 5, 6, {}});
        EXPECT_EQ(ShownItem(table), (Shown{c.table, 1, 2, {columns}}));
        Select(table);
        EXPECT_EQ(ReportRows(m_list),
                  (std::vector<std::pair<std::u16string, std::u16string>>{
                      {u"Name", c.table}, {u"Kind", u"rowid"}, {u"Definition", c.definition}}));
        ASSERT_TRUE(m_tree.IsTableSelected());
        EXPECT_EQ(m_tree.GetSelectedTable()->GetName(), c.table);
    }
}

// A tree of thousands of tables keeps their names only: a table's facts are read when it is first
// selected, and only its own.
TEST_F(SchemaTreeTest, ATablesFactsAreReadWhenItIsSelected)
{
    rec::RecordingSession recorded;
    rec::Rec().tables = rec::RowsetFixture{rec::TablesColumns(), {rec::TableRow(u"S"), rec::TableRow(u"T")}};
    m_tree.Fill(u"recorded.sdf", recorded.Session());
    Pump();
    EXPECT_EQ(rec::EventsStartingWith({"GetRowset"}).size(), 2u) << "the tables and the views, nothing more";
    EXPECT_EQ(rec::Rec().schema, DBSCHEMA_TABLES);

    Select(Find({u"T"}));
    EXPECT_EQ(rec::EventsStartingWith({"GetRowset"}).size(), 3u);
    EXPECT_EQ(rec::Rec().schema, DBSCHEMA_PROVIDER_OBJECTS);
    ASSERT_GE(rec::Rec().restrictions.size(), 2u);
    EXPECT_EQ(rec::Rec().restrictions[0].text, u"table");
    EXPECT_EQ(rec::Rec().restrictions[1].text, u"T");
}

TEST_F(SchemaTreeTest, ATableIsReadOnceHoweverOftenItOpens)
{
    rec::RecordingSession recorded;
    // The recorded answers must be in place before Fill, which asks for the tables; the definition
    // is asked for when the table opens.
    rec::Rec().tables = rec::RowsetFixture{rec::TablesColumns(), {rec::TableRow(u"T")}};
    rec::Rec().definition.columns = {rec::DefColumn{u"a", DBTYPE_I4, 4, 0, 0, {}, false}};
    m_tree.Fill(u"recorded.sdf", recorded.Session());
    Pump();
    HTREEITEM table = Find({u"T"});
    for (int round = 0; round < 3; ++round)
        Expand(table); // opens, closes, opens
    // Two of the three taps opened the table, yet one read is recorded: closing keeps the
    // children, and the second opening reuses them.
    EXPECT_EQ(rec::EventsStartingWith({"GetTableDefinition"}).size(), 1u);
    EXPECT_TRUE(m_tree.IsExpanded(table));
    EXPECT_NE(Find({u"T", u"Columns"}), nullptr);
    // Refills while the recording session still exists; as a local it is gone before the fixture's
    // tree is.
    m_tree.Fill(u"recorded.sdf", recorded.Session());
}

TEST_F(SchemaTreeTest, ATableWhoseDefinitionFailsIsLeftWithoutChildrenAndNotReadAgain)
{
    rec::RecordingSession recorded;
    rec::Rec().tables = rec::RowsetFixture{rec::TablesColumns(), {rec::TableRow(u"T")}};
    // Makes the definition read fail, while the list of tables still succeeds and T appears.
    rec::Rec().failures["GetTableDefinition"] = E_FAIL;
    m_tree.Fill(u"recorded.sdf", recorded.Session());
    Pump();
    HTREEITEM table = Find({u"T"});
    Expand(table);
    // The placeholder is gone although nothing replaced it.
    EXPECT_EQ(m_tree.GetChildItem(table), nullptr);
    // Without children the item has no button to tap, so the tree is told directly. Closing and
    // opening again must not cause a second read.
    m_tree.Expand(table, TVE_COLLAPSE);
    m_tree.Expand(table, TVE_EXPAND);
    EXPECT_EQ(rec::EventsStartingWith({"GetTableDefinition"}).size(), 1u);
    m_tree.Fill(u"recorded.sdf", recorded.Session());
}

TEST_F(SchemaTreeTest, AnIndexWhoseFirstColumnIsNamedStarOnlyOpens)
{
    // The index's first child will read "*", exactly like the placeholder of an unread table. Were
    // the tree to judge by that text alone, opening the index would be mistaken for the first
    // opening of a table.
    Open("CREATE TABLE T (\"*\" INT, b INT); CREATE INDEX IX ON T (\"*\", b);");
    Expand(Find({u"T"}));
    Expand(Find({u"T", u"Indexes"}));
    HTREEITEM index = Find({u"T", u"Indexes", u"IX"});
    Expand(index);
    EXPECT_EQ(ShownItem(index), Item(u"IX", 9, 10, {Item(u"*", 7, 8), Item(u"b", 7, 8)}));
}

TEST_F(SchemaTreeTest, RefillingEmptiesTheListAndForgetsTheSelection)
{
    Open("CREATE TABLE T (a INT);");
    Select(Find({u"T"}));
    // Without a selection to forget, the checks after the refill would prove nothing.
    ASSERT_TRUE(m_tree.IsTableSelected());
    // The same session serves a second Fill. There is no Pump afterwards, so the list and the
    // selection must be cleared by the time Fill returns.
    m_tree.Fill(u"again.sdf", m_connection.GetSession());
    EXPECT_FALSE(m_tree.IsTableSelected());
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(m_tree.GetItemText(m_tree.GetRootItem()), u"again.sdf");
}

} // namespace
