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
    if (reader.Open(session, nullptr, nullptr, nullptr, u"TABLE") < 0)
        return names;
    for (HRESULT hr = reader.MoveFirst(); hr == S_OK; hr = reader.MoveNext())
        names.push_back(reader.GetRecord().TABLE_NAME);
    return names;
}

TEST(TableListReader, AsksForTablesOfTypeTableAndReadsTheirNamesInOrder)
{
    rec::RecordingSession session;
    Rec().tables = {rec::TablesColumns(), {rec::TableRow(u"Orders"), rec::TableRow(u"customers"), rec::TableRow(u"Ä")}};

    EXPECT_EQ(ReadTableNames(session.Session()), (std::vector<std::u16string>{u"Orders", u"customers", u"Ä"}));
    EXPECT_TRUE(Rec().schema == DBSCHEMA_TABLES);
    EXPECT_TRUE(Rec().schemaRiid == IID_IRowset);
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
    EXPECT_EQ(accessor.rowSize, 1308u);
    struct Field {
        DBTYPE type;
        DBLENGTH maxLength;
        DBBYTEOFFSET offset;
    };
    const std::vector<Field> fields = {{DBTYPE_WSTR, 258, 0},   {DBTYPE_WSTR, 258, 258}, {DBTYPE_WSTR, 258, 516},
                                       {DBTYPE_WSTR, 258, 774}, {DBTYPE_GUID, 16, 1032}, {DBTYPE_WSTR, 258, 1048}};
    ASSERT_EQ(accessor.bindings.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        const DBBINDING& b = accessor.bindings[i];
        EXPECT_EQ(b.iOrdinal, i + 1);
        EXPECT_EQ(b.wType, fields[i].type);
        EXPECT_EQ(b.cbMaxLen, fields[i].maxLength);
        EXPECT_EQ(b.obValue, fields[i].offset);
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
    EXPECT_EQ(reader.MoveFirst(), DB_S_ENDOFROWSET);
    EXPECT_EQ(Rec().heldRows, 0);
    EXPECT_EQ(rec::EventsStartingWith({"GetData"}).size(), 0u);
}

TEST(TableListReader, NamesOfUpTo128CharactersArriveWholeAndLongerOnesCut)
{
    rec::RecordingSession session;
    const std::u16string longest(128, u'n');
    const std::u16string tooLong = std::u16string(128, u'x') + u"yz";
    Rec().tables = {rec::TablesColumns(), {rec::TableRow(longest), rec::TableRow(tooLong)}};
    CTableListReader reader;
    ASSERT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
    ASSERT_EQ(reader.MoveFirst(), S_OK);
    EXPECT_EQ(std::u16string(reader.GetRecord().TABLE_NAME), longest);
    EXPECT_EQ(reader.GetRecord().TABLE_NAME[128], 0);
    ASSERT_EQ(reader.MoveNext(), S_OK);
    EXPECT_EQ(std::u16string(reader.GetRecord().TABLE_NAME), std::u16string(128, u'x'));
}

struct OpenFailureCase {
    const char* name;
    std::string failing;
    HRESULT result;
};

TEST(TableListReader, AFailingOpenReturnsTheFailureAndLeavesNothingBehind)
{
    const std::vector<OpenFailureCase> cases = {
        {"schema rowset interface", "QI IDBSchemaRowset", E_NOINTERFACE},
        {"schema rowset", "GetRowset", DB_E_NOTSUPPORTED},
        {"accessor interface", "QI IAccessor", E_NOINTERFACE},
        {"accessor", "CreateAccessor 1", DB_E_ERRORSOCCURRED},
    };
    for (const OpenFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().tables = {rec::TablesColumns(), {rec::TableRow(u"t")}};
        Rec().failures[c.failing] = c.result;
        {
            CTableListReader reader;
            EXPECT_EQ(reader.Open(session.Session(), nullptr, nullptr, nullptr, u"TABLE"), c.result);
        }
        EXPECT_EQ(Rec().liveObjects, 2);
        EXPECT_EQ(Rec().liveAccessors, 0);
    }
}

TEST(TableListReader, ClosingAReaderThatNeverOpenedDoesNothing)
{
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
    Rec().failures["GetData"] = E_FAIL;
    EXPECT_EQ(reader.MoveFirst(), E_FAIL);
    EXPECT_EQ(Rec().heldRows, 0);
}

} // namespace
