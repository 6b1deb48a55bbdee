/*
 * Checks the reader of a database's table list against a recording provider. Open asks for the
 * TABLES schema rowset limited to one table type and binds a fixed record; MoveFirst and MoveNext
 * then fetch one row at a time into it. A name that may have been cut by its field is read again
 * through accessors of its own. The tests look at the names returned and, in the shared Rec(), at
 * bindings, calls and whatever is still held.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "db/TableListReader.h"
#include "RecordingProvider.h"

namespace {

using rec::Rec;

// The tree's reading of the table list: names in the provider's order.
std::vector<std::u16string> ReadTableNames(IOpenRowset** session)
{
    std::vector<std::u16string> names;
    CTableListReader reader;
    // A failed open and a database without tables both give an empty list here; tests that need to
    // tell them apart use the reader itself.
    if (reader.Open(session, nullptr, nullptr, nullptr, u"TABLE") < 0)
        return names;
    // Anything but S_OK ends the loop, so the end of the rowset and a failure look alike and the
    // names read before are kept.
    for (HRESULT hr = reader.MoveFirst(); hr == S_OK; hr = reader.MoveNext())
        names.emplace_back(reader.GetTableName());
    return names;
}

TEST(TableListReader, AsksForTablesOfTypeTableAndReadsTheirNamesInOrder)
{
    rec::RecordingSession session;
    // The names are in no alphabetical order, so a reader that sorted them would fail.
    Rec().tables = {rec::TablesColumns(), {rec::TableRow(u"Orders"), rec::TableRow(u"customers"), rec::TableRow(u"Ä")}};

    EXPECT_EQ(ReadTableNames(session.Session()), (std::vector<std::u16string>{u"Orders", u"customers", u"Ä"}));
    EXPECT_TRUE(Rec().schema == DBSCHEMA_TABLES);
    EXPECT_TRUE(Rec().schemaRiid == IID_IRowset);
    // The restrictions are catalog, schema, name and type. The three null arguments must arrive as
    // VT_EMPTY, which leaves a column unrestricted; an empty string would be a value to match.
    ASSERT_EQ(Rec().restrictions.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Rec().restrictions[i].vt, VT_EMPTY);
    EXPECT_EQ(Rec().restrictions[3].vt, VT_BSTR);
    EXPECT_EQ(Rec().restrictions[3].text, u"TABLE");
    EXPECT_EQ(Rec().heldRows, 0);
    EXPECT_EQ(Rec().liveAccessors, 0);
    EXPECT_EQ(Rec().liveObjects, 2); // only the data source and the session remain
}

TEST(TableListReader, BindsTheRecordFieldsByValueInOneAutoFetchAccessor)
{
    rec::RecordingSession session;
    Rec().tables = {rec::TablesColumns(), {}};
    CTableListReader reader;
    ASSERT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);

    ASSERT_EQ(Rec().accessors.size(), 1u);
    const rec::RecordedAccessor& accessor = Rec().accessors[0];
    // Four names of 258 bytes make 1032, the GUID brings it to 1048 and the last text to 1306,
    // which is rounded up to 1308 for the GUID's 4-byte alignment.
    EXPECT_EQ(accessor.rowSize, 1308u);
    struct Field {
        DBTYPE type;
        DBLENGTH maxLength;
        DBBYTEOFFSET offset;
    };
    // 258 bytes are 128 UTF-16 units and the terminator.
    const std::vector<Field> fields = {{DBTYPE_WSTR, 258, 0},   {DBTYPE_WSTR, 258, 258}, {DBTYPE_WSTR, 258, 516},
                                       {DBTYPE_WSTR, 258, 774}, {DBTYPE_GUID, 16, 1032}, {DBTYPE_WSTR, 258, 1048}};
    ASSERT_EQ(accessor.bindings.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        const DBBINDING& b = accessor.bindings[i];
        // Ordinals start at 1, as 0 is the bookmark column.
        EXPECT_EQ(b.iOrdinal, i + 1);
        EXPECT_EQ(b.wType, fields[i].type);
        EXPECT_EQ(b.cbMaxLen, fields[i].maxLength);
        EXPECT_EQ(b.obValue, fields[i].offset);
        // Neither length nor status is bound, so the record itself cannot say that a name was cut;
        // that has to be judged from the length of the text.
        EXPECT_EQ(b.dwPart, DBPART_VALUE);
        EXPECT_EQ(b.dwMemOwner, DBMEMOWNER_CLIENTOWNED);
        EXPECT_EQ(b.pObject, nullptr);
        EXPECT_EQ(b.bPrecision, 0);
        EXPECT_EQ(b.bScale, 0);
    }
}

TEST(TableListReader, ADatabaseWithoutTablesEndsAtTheFirstMove)
{
    rec::RecordingSession session;
    Rec().tables = {rec::TablesColumns(), {}};
    CTableListReader reader;
    ASSERT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
    // The end is reported as a success code, so callers have to compare with S_OK.
    EXPECT_EQ(reader.MoveFirst(), DB_S_ENDOFROWSET);
    EXPECT_EQ(Rec().heldRows, 0);
    EXPECT_EQ(rec::EventsStartingWith({"GetData"}).size(), 0u);
}

struct LongNameCase {
    const char* label;
    std::u16string name;
    bool readAgain; // the field may have cut it
};

TEST(TableListReader, NamesTheFieldMayHaveCutAreReadAgainWhole)
{
    // One character outside the basic plane takes two UTF-16 units, a surrogate pair that must not
    // be split.
    const std::u16string pair = u"\U0001F600";
    // The field holds 128 units. A name of 126 is surely whole. One of 127 may be what is left
    // when a pair would have straddled the end, and one of 128 may go on, so both are read again.
    const std::vector<LongNameCase> cases = {
        {"short", u"Orders", false},
        {"two short of the field", std::u16string(126, u'n'), false},
        {"as long as a field cut before a pair", std::u16string(127, u'n'), true},
        {"fills the field", std::u16string(128, u'n'), true},
        {"longer", std::u16string(128, u'x') + u"yz", true},
        {"a pair across the field's end", std::u16string(127, u'p') + pair, true},
        {"a pair across the end, and more", std::u16string(127, u'p') + pair + u"more", true},
        {"longer than twice the field", std::u16string(10000, u'T'), true},
    };
    for (const LongNameCase& c : cases) {
        SCOPED_TRACE(c.label);
        rec::RecordingSession session;
        Rec().tables = {rec::TablesColumns(), {rec::TableRow(c.name), rec::TableRow(u"after")}};

        // The short second name shows that moving on still works after the extra readings, and it
        // adds no accessor.
        EXPECT_EQ(ReadTableNames(session.Session()), (std::vector<std::u16string>{c.name, u"after"}));
        // A name that fits costs no call beyond the record's; one that may not is read into twice
        // the field, and once more into room for its whole length when that cuts it too.
        std::vector<DBLENGTH> rooms;
        // Accessor 0 belongs to the record, so the extra readings start at 1.
        for (std::size_t i = 1; i < Rec().accessors.size(); ++i) {
            const DBBINDING& b = Rec().accessors[i].bindings.at(0);
            EXPECT_EQ(Rec().accessors[i].bindings.size(), 1u);
            EXPECT_EQ(b.iOrdinal, 3u);
            EXPECT_EQ(b.wType, DBTYPE_WSTR);
            EXPECT_EQ(b.dwPart, DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS);
            rooms.push_back(b.cbMaxLen);
        }
        std::vector<DBLENGTH> expected;
        // Twice the field is 2 * 258 = 516 bytes, room for 257 units and the terminator.
        if (c.readAgain)
            expected.push_back(516);
        // A name of 130 units needs 262 bytes and is done after one reading; 10000 units need
        // 20002, more than 516, and take a second.
        if (c.readAgain && 2 * c.name.size() + 2 > 516)
            expected.push_back(2 * c.name.size() + 2);
        EXPECT_EQ(rooms, expected);
        EXPECT_EQ(Rec().heldRows, 0);
        EXPECT_EQ(Rec().liveAccessors, 0);
    }
}

TEST(TableListReader, ANameThatCannotBeReadWholeFailsTheMoveWithoutKeepingTheRow)
{
    // The reading into twice the field, and the one into room for the whole length.
    const std::vector<rec::FailingCallCase> cases = {
        {"first reading", "CreateAccessor 2", E_OUTOFMEMORY},
        {"grown reading", "CreateAccessor 3", DB_E_ERRORSOCCURRED},
    };
    for (const rec::FailingCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().tables = {rec::TablesColumns(), {rec::TableRow(std::u16string(300, u'x'))}};
        Rec().failures[c.failing] = c.result;
        {
            // The reader lives in a block of its own, so the checks after it see what its
            // destructor leaves.
            CTableListReader reader;
            ASSERT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
            EXPECT_EQ(reader.MoveFirst(), c.result);
            EXPECT_EQ(Rec().heldRows, 0);
            EXPECT_EQ(Rec().liveAccessors, 1); // the record's, until the reader closes
        }
        EXPECT_EQ(Rec().liveAccessors, 0);
        EXPECT_EQ(Rec().liveObjects, 2);
    }
}

TEST(TableListReader, AFailingOpenReturnsTheFailureAndLeavesNothingBehind)
{
    // The failures are in the order in which Open meets them, as each object is obtained from the
    // one before: schema interface, rowset, accessor interface, accessor.
    const std::vector<rec::FailingCallCase> cases = {
        {"schema rowset interface", "QI IDBSchemaRowset", E_NOINTERFACE},
        {"schema rowset", "GetRowset", DB_E_NOTSUPPORTED},
        {"accessor interface", "QI IAccessor", E_NOINTERFACE},
        {"accessor", "CreateAccessor 1", DB_E_ERRORSOCCURRED},
    };
    for (const rec::FailingCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().tables = {rec::TablesColumns(), {rec::TableRow(u"t")}};
        Rec().failures[c.failing] = c.result;
        {
            CTableListReader reader;
            EXPECT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), c.result);
        }
        // Counted after the reader is gone: what a half-finished open had obtained must be
        // released by then.
        EXPECT_EQ(Rec().liveObjects, 2);
        EXPECT_EQ(Rec().liveAccessors, 0);
    }
}

TEST(TableListReader, ClosingAReaderThatNeverOpenedDoesNothing)
{
    // Making the session records no event, so an empty list means that Close made no call to the
    // provider.
    rec::RecordingSession session;
    CTableListReader reader;
    reader.Close();
    EXPECT_TRUE(Rec().events.empty());
}

TEST(TableListReader, ReadingStopsAtAFailedFetchWithoutKeepingTheRow)
{
    rec::RecordingSession session;
    Rec().tables = {rec::TablesColumns(), {rec::TableRow(u"a"), rec::TableRow(u"b")}};
    CTableListReader reader;
    ASSERT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
    // Set after Open, so that only the fetch is hit: the row handle has been obtained when reading
    // its data fails, and must be released again.
    Rec().failures["GetData"] = E_FAIL;
    EXPECT_EQ(reader.MoveFirst(), E_FAIL);
    EXPECT_EQ(Rec().heldRows, 0);
}

} // namespace
