/*
 * Scripts the index rowset of a recording OLE DB session, runs ReadIndexes on a table node and
 * compares the nodes and the recorded calls with what is wanted. Each test makes the
 * RecordingSession, fills Rec().indexes and builds the table before the read, because ReadIndexes
 * works on whatever foreign keys and primary key the table already has. Rec() is the state shared
 * between test and provider: scripted rows and failures go in, and restrictions, bindings and
 * counts of live objects come out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "db/IndexReader.h"
#include "schema/TableNode.h"
#include "RecordingProvider.h"

namespace {

using rec::IndexRow;
using rec::Rec;

// The collation is 1 for an ascending column and 2 for a descending one.
struct IndexColumn {
    std::u16string name;
    SHORT collation;
};

// Serves both as the wanted value and as a plain copy of a node that was read, so the two compare
// field by field. It has no primary key flag because Indexes() checks that on the node itself.
struct ExpectedIndex {
    std::u16string name;
    bool unique;
    std::vector<IndexColumn> columns;
};

// Copies the nodes in array order, so the order of indexes and of their columns is part of what
// gets compared. A primary key node is reported but still copied: the ASSERT_ macros cannot be
// used in a function that returns a value.
std::vector<ExpectedIndex> Indexes(const CTableNode& table)
{
    std::vector<ExpectedIndex> indexes;
    for (std::size_t i = 0; i < table.GetIndexes().GetCount(); ++i) {
        const CIndexNode& index = *table.GetIndexes().GetAt(i);
        EXPECT_FALSE(index.IsPrimaryKey());
        ExpectedIndex got{index.GetName(), index.IsUnique(), {}};
        for (std::size_t c = 0; c < index.GetColumns().GetCount(); ++c)
            got.columns.push_back(
                {index.GetColumns().GetAt(c)->GetName(), index.GetColumns().GetAt(c)->GetCollation()});
        indexes.push_back(got);
    }
    return indexes;
}

void ExpectIndexes(const CTableNode& table, const std::vector<ExpectedIndex>& want)
{
    const std::vector<ExpectedIndex> got = Indexes(table);
    // The sizes are asserted before any element is read, since the loops index got by the
    // positions of want. A failed assertion leaves only this function, so the caller still runs
    // its own checks afterwards.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].unique, want[i].unique);
        ASSERT_EQ(got[i].columns.size(), want[i].columns.size());
        for (std::size_t c = 0; c < want[i].columns.size(); ++c) {
            EXPECT_EQ(got[i].columns[c].name, want[i].columns[c].name);
            EXPECT_EQ(got[i].columns[c].collation, want[i].columns[c].collation);
        }
    }
}

struct RowsCase {
    const char* name;
    std::vector<rec::Row> rows;
    std::vector<ExpectedIndex> indexes;
};

TEST(IndexReader, TurnsIndexRowsIntoIndexNodesOtherThanThePrimaryKeyAndForeignKeys)
{
    // 128 characters plus the terminator fill a 258-byte name field exactly, so adding a suffix
    // gives a name that the field alone could not tell from its twin.
    const std::u16string field(128, u'I'), column(128, u'c');
    // The arguments of IndexRow are index name, primary key flag, unique flag, column name and
    // collation. VARIANT_TRUE is -1, so the unique flag given as 1 differs from it and must read
    // as false. In the gathering case the rows come as ix2, ix1, pk, ix2: the last one joins the
    // first node, giving ix2 the columns x and z ahead of ix1, and pk leaves no node.
    const std::vector<RowsCase> cases = {
        {"only the primary key", {IndexRow(u"pk", VARIANT_TRUE, VARIANT_TRUE, u"a", 1)}, {}},
        {"unique two-column index with a descending column",
         {IndexRow(u"ux", VARIANT_FALSE, VARIANT_TRUE, u"b", 1), IndexRow(u"ux", VARIANT_FALSE, VARIANT_TRUE, u"a", 2)},
         {{u"ux", true, {{u"b", 1}, {u"a", 2}}}}},
        {"unique given as 1 is not unique",
         {IndexRow(u"ix", VARIANT_FALSE, 1, u"a", 1)},
         {{u"ix", false, {{u"a", 1}}}}},
        {"a foreign key's supporting index is left out",
         {IndexRow(u"fk_parent", VARIANT_FALSE, VARIANT_FALSE, u"p", 1),
          IndexRow(u"ix", VARIANT_FALSE, VARIANT_FALSE, u"a", 1)},
         {{u"ix", false, {{u"a", 1}}}}},
        {"names compare exactly",
         {IndexRow(u"FK_PARENT", VARIANT_FALSE, VARIANT_FALSE, u"p", 1)},
         {{u"FK_PARENT", false, {{u"p", 1}}}}},
        {"rows of one index apart still gather, in first-row order",
         {IndexRow(u"ix2", VARIANT_FALSE, VARIANT_FALSE, u"x", 1),
          IndexRow(u"ix1", VARIANT_FALSE, VARIANT_FALSE, u"y", 1), IndexRow(u"pk", VARIANT_TRUE, VARIANT_TRUE, u"a", 1),
          IndexRow(u"ix2", VARIANT_FALSE, VARIANT_FALSE, u"z", 2)},
         {{u"ix2", false, {{u"x", 1}, {u"z", 2}}}, {u"ix1", false, {{u"y", 1}}}}},
        {"names longer than their fields come whole, apart from their twins",
         {IndexRow(field, VARIANT_FALSE, VARIANT_FALSE, column, 1),
          IndexRow(field + u"_LONGER", VARIANT_FALSE, VARIANT_TRUE, column + u"_LONGER", 1),
          IndexRow(field + u"_LONGER", VARIANT_FALSE, VARIANT_TRUE, column, 2)},
         {{field, false, {{column, 1}}}, {field + u"_LONGER", true, {{column + u"_LONGER", 1}, {column, 2}}}}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().indexes = {rec::IndexesColumns(), c.rows};
        CTableNode table(u"child");
        // Added before the read, since the reader can only leave out fk_parent if the key is
        // already on the table. It is there in every case, which is why FK_PARENT coming through
        // shows that case matters.
        table.GetForeignKeys().Add(std::make_unique<CForeignKeyNode>(u"fk_parent", u"parent", 0, 0));
        ReadIndexes(table, session.Session());
        ExpectIndexes(table, c.indexes);
        // By now the read must have given back its rows and its accessor. The two objects still
        // alive are as many as remain after a failed open in AnOpenThatFailsAddsNothing, so a
        // successful read adds none.
        EXPECT_EQ(Rec().heldRows, 0);
        EXPECT_EQ(Rec().liveAccessors, 0);
        EXPECT_EQ(Rec().liveObjects, 2);
    }
}

// The primary key's node comes from the table's constraints with every column ascending; the rows
// of its own index give each column its real order and add no index.
TEST(IndexReader, ThePrimaryKeyTakesTheOrderOfItsColumnsFromItsIndexRows)
{
    struct KeyCase {
        const char* name;
        bool withKeyNode;
        std::vector<rec::Row> rows;
        std::vector<IndexColumn> key; // the key node's columns afterwards
    };
    // In the first case host stays 1 and time goes from 1 to 2. The rows carry another index name
    // than the node PK_t, so the key has to be found by its primary key flag and not by name.
    const std::vector<KeyCase> cases = {
        {"a descending column",
         true,
         {IndexRow(u"sqlite_autoindex_t_1", VARIANT_TRUE, VARIANT_TRUE, u"host", 1),
          IndexRow(u"sqlite_autoindex_t_1", VARIANT_TRUE, VARIANT_TRUE, u"time", 2)},
         {{u"host", 1}, {u"time", 2}}},
        {"a row of a column the key lacks changes nothing",
         true,
         {IndexRow(u"sqlite_autoindex_t_1", VARIANT_TRUE, VARIANT_TRUE, u"other", 2)},
         {{u"host", 1}, {u"time", 1}}},
        {"ordinary indexes leave the key alone",
         true,
         {IndexRow(u"ix", VARIANT_FALSE, VARIANT_FALSE, u"time", 2)},
         {{u"host", 1}, {u"time", 1}}},
        {"rows of a key without a node add none", false,
         {IndexRow(u"sqlite_autoindex_t_1", VARIANT_TRUE, VARIANT_TRUE, u"time", 2)}, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().indexes = {rec::IndexesColumns(), c.rows};
        CTableNode table(u"t");
        // Both columns start ascending, so a 2 afterwards can only have come from the rows.
        if (c.withKeyNode) {
            CIndexNode* key = table.GetIndexes().Emplace(u"PK_t", true, true);
            ASSERT_NE(key, nullptr);
            key->GetColumns().Emplace(u"host", SHORT(1));
            key->GetColumns().Emplace(u"time", SHORT(1));
        }
        ReadIndexes(table, session.Session());
        std::vector<IndexColumn> got;
        for (std::size_t i = 0; i < table.GetIndexes().GetCount(); ++i) {
            const CIndexNode& index = *table.GetIndexes().GetAt(i);
            // Skips the node that the ordinary index ix adds, so got holds key columns only.
            // Without a key node got must stay empty, which shows that primary key rows do not
            // create one.
            if (!index.IsPrimaryKey())
                continue;
            for (std::size_t k = 0; k < index.GetColumns().GetCount(); ++k)
                got.push_back({index.GetColumns().GetAt(k)->GetName(), index.GetColumns().GetAt(k)->GetCollation()});
        }
        ASSERT_EQ(got.size(), c.key.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].name, c.key[k].name);
            EXPECT_EQ(got[k].collation, c.key[k].collation);
        }
    }
}

TEST(IndexReader, AsksForTheIndexesOfTheTableByName)
{
    rec::RecordingSession session;
    // A rowset without rows is enough here, as only the request is examined.
    Rec().indexes = {rec::IndexesColumns(), {}};
    CTableNode table(u"Order Details");
    ReadIndexes(table, session.Session());
    EXPECT_TRUE(Rec().schema == DBSCHEMA_INDEXES);
    ASSERT_EQ(Rec().restrictions.size(), 5u);
    // The four restrictions before the table name are left unset, so the table name alone narrows
    // the rowset.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Rec().restrictions[i].vt, VT_EMPTY);
    EXPECT_EQ(Rec().restrictions[4].vt, VT_BSTR);
    EXPECT_EQ(Rec().restrictions[4].text, u"Order Details");
    // The first row is fetched by the first MoveNext, without a restart.
    EXPECT_TRUE(rec::EventsStartingWith({"RestartPosition"}).empty());
}

TEST(IndexReader, BindsTheTwentyFourFieldsOfTheRecord)
{
    rec::RecordingSession session;
    Rec().indexes = {rec::IndexesColumns(), {}};
    CTableNode table(u"t");
    ReadIndexes(table, session.Session());
    ASSERT_EQ(Rec().accessors.size(), 1u);
    const rec::RecordedAccessor& accessor = Rec().accessors[0];
    // The last string starts at 1876 and takes 258 bytes, ending at 2134; the 8-byte alignment of
    // the DBTYPE_UI8 field rounds the record up to 2136.
    EXPECT_EQ(accessor.rowSize, 2136u);
    ASSERT_EQ(accessor.bindings.size(), 24u);
    // The offsets follow from sizes and alignment. Six strings of 258 bytes end at 1548, where the
    // 2-byte flags begin. The string at 1580 ends at 1838, so the GUID moves up to 1840, and the
    // DBTYPE_I2 at 1860 ends at 1862, so the 8-byte field moves up to 1864. Changing one field of
    // the record shifts those after it.
    const DBBYTEOFFSET offsets[24] = {0,    258,  516,  774,  1032, 1290, 1548, 1550, 1552, 1554, 1556, 1560,
                                      1564, 1568, 1570, 1572, 1576, 1580, 1840, 1856, 1860, 1864, 1872, 1876};
    const DBTYPE types[24] = {DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_WSTR,
                              DBTYPE_BOOL, DBTYPE_BOOL, DBTYPE_BOOL, DBTYPE_UI2,  DBTYPE_I4,   DBTYPE_I4,
                              DBTYPE_I4,   DBTYPE_BOOL, DBTYPE_BOOL, DBTYPE_I4,   DBTYPE_UI4,  DBTYPE_WSTR,
                              DBTYPE_GUID, DBTYPE_UI4,  DBTYPE_I2,   DBTYPE_UI8,  DBTYPE_I4,   DBTYPE_WSTR};
    for (std::size_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        // Column ordinals start at 1, because 0 stands for the bookmark.
        EXPECT_EQ(accessor.bindings[i].iOrdinal, i + 1);
        EXPECT_EQ(accessor.bindings[i].obValue, offsets[i]);
        EXPECT_EQ(accessor.bindings[i].wType, types[i]);
        // Only values are bound, so the record has no room for a status or a length.
        EXPECT_EQ(accessor.bindings[i].dwPart, DBPART_VALUE);
    }
}

TEST(IndexReader, AnOpenThatFailsAddsNothing)
{
    rec::RecordingSession session;
    Rec().indexes = {rec::IndexesColumns(), {IndexRow(u"ix", VARIANT_FALSE, VARIANT_FALSE, u"a", 1)}};
    // A row is scripted as well, so an index would appear if the reader went on after the failure.
    Rec().failures["GetRowset"] = DB_E_NOTABLE;
    CTableNode table(u"t");
    ReadIndexes(table, session.Session());
    EXPECT_TRUE(table.GetIndexes().IsEmpty());
    EXPECT_EQ(Rec().liveObjects, 2);
}

} // namespace
