/*
 * Checks how a table's definition, as a recording provider delivers it, becomes a tree of column,
 * index and foreign key nodes. A test describes columns, constraints and index rows in the shared
 * Rec(), calls ReadTableDefinition on an empty CTableNode, and compares the nodes with the
 * description. Columns and constraints come from the definition, which must arrive for the read to
 * succeed; the other indexes come from a schema rowset read afterwards, whose failure is not
 * reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/oledb/OleDb.h"
#include "db/TableDefinitionReader.h"
#include "schema/TableNode.h"
#include "RecordingProvider.h"

namespace {

using rec::Rec;

// The value is stored as given, so a test can pass 1 as well as VARIANT_TRUE, which is -1. A
// VARIANT made here or by Int owns no memory and needs no VariantClear.
VARIANT Bool(VARIANT_BOOL value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value;
    return v;
}

VARIANT Int(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

rec::DefColumn Column(const std::u16string& name, DBTYPE type, DBLENGTH size, std::vector<rec::DefProp> props = {})
{
    return {name, type, size, 0, 0, std::move(props), false};
}

// Keeps the order of the nodes, so one comparison covers number, order and spelling.
std::vector<std::u16string> Names(const CNodeArray<CColumnNode>& nodes)
{
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < nodes.GetCount(); ++i)
        names.push_back(nodes.GetAt(i)->GetName());
    return names;
}

TEST(TableDefinitionReader, BuildsAColumnNodePerColumnFromItsDescriptionAndProperties)
{
    rec::RecordingSession session;
    // A property the reader ignores, holding a string it must still free.
    VARIANT defaultText;
    VariantInit(&defaultText);
    defaultText.vt = VT_BSTR;
    defaultText.bstrVal = SysAllocString(u"unknown");
    // With extraSet on, the column must still be read as nullable from its one property.
    rec::DefColumn scrambled = Column(u"other_set", DBTYPE_I4, 4, {{DBPROP_COL_NULLABLE, Bool(VARIANT_TRUE)}});
    scrambled.extraSet = true;
    // The columns take one rule after another. Only VARIANT_TRUE sets a flag, so a BOOL of 1
    // leaves nullable off, and seed and increment are kept even where the column is no identity.
    Rec().definition.columns = {
        Column(u"id", DBTYPE_I8, 8,
               {{DBPROP_COL_AUTOINCREMENT, Bool(VARIANT_TRUE)},
                {DBPROP_COL_SEED, Int(1)},
                {DBPROP_COL_INCREMENT, Int(1)},
                {DBPROP_COL_NULLABLE, Bool(VARIANT_FALSE)}}),
        Column(u"name", DBTYPE_WSTR, 40,
               {{DBPROP_COL_NULLABLE, Bool(VARIANT_TRUE)},
                {DBPROP_COL_FIXEDLENGTH, Bool(VARIANT_FALSE)},
                {0x99, defaultText}}),
        Column(u"nullable_as_one", DBTYPE_I4, 4, {{DBPROP_COL_NULLABLE, Bool(1)}}),
        Column(u"seed_without_identity", DBTYPE_I4, 4,
               {{DBPROP_COL_AUTOINCREMENT, Bool(VARIANT_FALSE)},
                {DBPROP_COL_SEED, Int(5)},
                {DBPROP_COL_INCREMENT, Int(3)}}),
        Column(u"later_wins", DBTYPE_I4, 4,
               {{DBPROP_COL_AUTOINCREMENT, Bool(VARIANT_TRUE)},
                {DBPROP_COL_SEED, Int(3)},
                {DBPROP_COL_SEED, Int(7)},
                {DBPROP_COL_NULLABLE, Bool(VARIANT_TRUE)},
                {DBPROP_COL_NULLABLE, Bool(VARIANT_FALSE)}}),
        scrambled,
        // A name longer than the record's field, beside its twin that fills the field.
        Column(std::u16string(128, u'c') + u"de", DBTYPE_WSTR, 10),
        Column(std::u16string(128, u'c'), DBTYPE_I4, 4),
    };
    Rec().definition.tableProps = true;

    CTableNode table(u"people");
    ASSERT_EQ(ReadTableDefinition(table, session.Session()), S_OK);
    EXPECT_EQ(Rec().definedTable, u"people");

    struct Expected {
        std::u16string name;
        DBTYPE type;
        LONG size;
        bool nullable;
        bool identity;
        LONG seed;
        LONG increment;
    };
    // later_wins is given seed 3 and then 7 and ends with 7; it has no increment, so that stays 0;
    // and it stays nullable although FALSE follows TRUE. The names of 130 and 128 characters must
    // come back whole, each with its own type and size, though they share their first 128
    // characters.
    const std::vector<Expected> expected = {
        {u"id", DBTYPE_I8, 8, false, true, 1, 1},
        {u"name", DBTYPE_WSTR, 40, true, false, 0, 0},
        {u"nullable_as_one", DBTYPE_I4, 4, false, false, 0, 0},
        {u"seed_without_identity", DBTYPE_I4, 4, false, false, 5, 3},
        // Flags only accumulate; values are the last ones given.
        {u"later_wins", DBTYPE_I4, 4, true, true, 7, 0},
        {u"other_set", DBTYPE_I4, 4, true, false, 0, 0},
        {std::u16string(128, u'c') + u"de", DBTYPE_WSTR, 10, false, false, 0, 0},
        {std::u16string(128, u'c'), DBTYPE_I4, 4, false, false, 0, 0},
    };
    const CNodeArray<CColumnNode>& columns = table.GetColumns();
    // The loop indexes both lists with one counter, so a difference in length has to end the test
    // here.
    ASSERT_EQ(columns.GetCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const CColumnNode& node = *columns.GetAt(i);
        EXPECT_EQ(node.GetName(), expected[i].name);
        EXPECT_EQ(node.GetType(), expected[i].type);
        EXPECT_EQ(node.GetSize(), expected[i].size);
        EXPECT_EQ(node.IsNullable(), expected[i].nullable);
        EXPECT_EQ(node.IsIdentity(), expected[i].identity);
        EXPECT_EQ(node.GetSeed(), expected[i].seed);
        EXPECT_EQ(node.GetIncrement(), expected[i].increment);
        EXPECT_FALSE(node.IsPrimaryKey());
    }
    // The definition has no constraints and no index rows were set up, so nothing but columns may
    // appear.
    EXPECT_TRUE(table.GetIndexes().IsEmpty());
    EXPECT_TRUE(table.GetForeignKeys().IsEmpty());
    // VARIANT has no destructor, so the string allocated at the start is freed by hand, after the
    // read is over.
    VariantClear(&defaultText);
}

TEST(TableDefinitionReader, ThePrimaryKeyIsTheFirstIndexWithItsColumnsInKeyOrder)
{
    rec::RecordingSession session;
    // The key's long column has a twin that its name field cannot tell from it.
    const std::u16string twin(128, u'L'), longer = twin + u"_LONGER";
    // twin has 128 characters and longer has 135 that begin with the same 128. A match by
    // shortened names would mark twin as a key column as well.
    Rec().definition.columns = {Column(u"A", DBTYPE_I4, 4), Column(u"B", DBTYPE_I4, 4), Column(u"C", DBTYPE_I4, 4),
                                Column(twin, DBTYPE_I4, 4), Column(longer, DBTYPE_I4, 4)};
    // The constraint also names a column the table does not have. The key keeps it in its list,
    // and no column node is marked for it.
    Rec().definition.constraints = {
        {u"PK_t", DBCONSTRAINTTYPE_PRIMARYKEY, {u"B", u"A", u"gone", longer}, u"", {}, 0, 0},
    };
    // PK_t turns up here again, with two of its four columns. It must not become a second index,
    // so with ix_c the table has two.
    Rec().indexes = {rec::IndexesColumns(),
                     {rec::IndexRow(u"PK_t", VARIANT_TRUE, VARIANT_TRUE, u"B", 1),
                      rec::IndexRow(u"PK_t", VARIANT_TRUE, VARIANT_TRUE, u"A", 1),
                      rec::IndexRow(u"ix_c", VARIANT_FALSE, VARIANT_FALSE, u"C", 2)}};

    CTableNode table(u"t");
    ASSERT_EQ(ReadTableDefinition(table, session.Session()), S_OK);

    const CNodeArray<CIndexNode>& indexes = table.GetIndexes();
    ASSERT_EQ(indexes.GetCount(), 2u);
    const CIndexNode& key = *indexes.GetAt(0);
    EXPECT_EQ(key.GetName(), u"PK_t");
    EXPECT_TRUE(key.IsPrimaryKey());
    EXPECT_TRUE(key.IsUnique());
    // The columns follow the constraint, B before A, and not the table's own order or the shorter
    // list in the index rows.
    ASSERT_EQ(key.GetColumns().GetCount(), 4u);
    const std::u16string keyColumns[] = {u"B", u"A", u"gone", longer};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(key.GetColumns().GetAt(i)->GetName(), keyColumns[i]);
        // 1 is DB_COLLATION_ASC. The key columns that no index row mentions, gone and longer, are
        // ascending as well.
        EXPECT_EQ(key.GetColumns().GetAt(i)->GetCollation(), 1);
    }
    EXPECT_EQ(indexes.GetAt(1)->GetName(), u"ix_c");
    // The flags follow the table's columns A, B, C, twin, longer: the twin stays out of the key
    // and the longer name is in it.
    const bool inKey[] = {true, true, false, false, true};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(table.GetColumns().GetAt(i)->IsPrimaryKey(), inKey[i]) << i;
}

TEST(TableDefinitionReader, ForeignKeysKeepTheirPairsAndRulesAndOtherConstraintsAddNothing)
{
    rec::RecordingSession session;
    Rec().definition.columns = {Column(u"a", DBTYPE_I4, 4), Column(u"b", DBTYPE_I4, 4)};
    // fk_parent lists b before a, the reverse of the table, so pairs put together in table order
    // would show. The unique and check constraints must leave no node behind, not even an index.
    Rec().definition.constraints = {
        {u"uq_ab", DBCONSTRAINTTYPE_UNIQUE, {u"a", u"b"}, u"", {}, 0, 0},
        {u"fk_parent",
         DBCONSTRAINTTYPE_FOREIGNKEY,
         {u"b", u"a"},
         u"Parent",
         {u"pb", u"pa"},
         DBUPDELRULE_CASCADE,
         DBUPDELRULE_SETDEFAULT},
        {u"ck_a", DBCONSTRAINTTYPE_CHECK, {}, u"", {}, 0, 0},
        {u"fk_other", DBCONSTRAINTTYPE_FOREIGNKEY, {u"a"}, u"Other", {u"x"}, DBUPDELRULE_NOACTION, DBUPDELRULE_SETNULL},
    };

    CTableNode table(u"child");
    ASSERT_EQ(ReadTableDefinition(table, session.Session()), S_OK);
    EXPECT_TRUE(table.GetIndexes().IsEmpty());

    const CNodeArray<CForeignKeyNode>& keys = table.GetForeignKeys();
    ASSERT_EQ(keys.GetCount(), 2u);
    const CForeignKeyNode& parent = *keys.GetAt(0);
    EXPECT_EQ(parent.GetName(), u"fk_parent");
    EXPECT_EQ(parent.GetTargetTable(), u"Parent");
    // The rules are kept as the provider's numbers: no action 0, cascade 1, set null 2, set
    // default 3. Update and delete differ in both keys, so swapping them is noticed.
    EXPECT_EQ(parent.GetUpdateRule(), 1);
    EXPECT_EQ(parent.GetDeleteRule(), 3);
    ASSERT_EQ(parent.GetColumns().GetCount(), 2u);
    // Pairs are formed by position: b goes with pb and a with pa.
    EXPECT_EQ(parent.GetColumns().GetAt(0)->GetName(), u"b");
    EXPECT_EQ(parent.GetColumns().GetAt(0)->GetMatchColumn(), u"pb");
    EXPECT_EQ(parent.GetColumns().GetAt(1)->GetName(), u"a");
    EXPECT_EQ(parent.GetColumns().GetAt(1)->GetMatchColumn(), u"pa");
    const CForeignKeyNode& other = *keys.GetAt(1);
    EXPECT_EQ(other.GetName(), u"fk_other");
    EXPECT_EQ(other.GetUpdateRule(), 0);
    EXPECT_EQ(other.GetDeleteRule(), 2);
}

TEST(TableDefinitionReader, AnUndeliveredDefinitionIsReturnedAndLeavesTheNodeEmpty)
{
    // Both calls come before any column could be known, so the read has to give up with the
    // provider's own code.
    const std::vector<rec::FailingCallCase> cases = {
        {"table-creation interface", "QI ITableCreation", E_NOINTERFACE},
        {"definition", "GetTableDefinition", DB_E_NOTABLE},
    };
    for (const rec::FailingCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().definition.columns = {Column(u"a", DBTYPE_I4, 4)};
        // An index is on offer, so an empty index list shows that it was not read, and not that
        // there was none.
        Rec().indexes = {rec::IndexesColumns(), {rec::IndexRow(u"ix", VARIANT_FALSE, VARIANT_FALSE, u"a", 1)}};
        Rec().failures[c.failing] = c.result;
        CTableNode table(u"t");
        EXPECT_EQ(ReadTableDefinition(table, session.Session()), c.result);
        EXPECT_TRUE(table.GetColumns().IsEmpty());
        EXPECT_TRUE(table.GetIndexes().IsEmpty());
        // No GetRowset means that the index rowset is not even asked for once the definition has
        // failed.
        EXPECT_TRUE(rec::EventsStartingWith({"GetRowset"}).empty());
        EXPECT_EQ(Rec().liveObjects, 2);
    }
}

TEST(TableDefinitionReader, AFailingIndexReadDoesNotChangeTheResult)
{
    rec::RecordingSession session;
    Rec().definition.columns = {Column(u"a", DBTYPE_I4, 4)};
    // GetRowset serves the index read, which comes after the columns are in place. The result
    // stays S_OK, so a caller cannot tell from it that the indexes are missing.
    Rec().failures["GetRowset"] = E_FAIL;
    CTableNode table(u"t");
    EXPECT_EQ(ReadTableDefinition(table, session.Session()), S_OK);
    EXPECT_EQ(Names(table.GetColumns()), std::vector<std::u16string>{u"a"});
}

} // namespace
