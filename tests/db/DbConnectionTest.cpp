/*
 * Runs CDbConnection against a recording provider and checks what the provider was asked, in which
 * order, and which objects stay alive. Each provider scope is declared before the connection it
 * serves, so it outlives it, and Rec() gives the log, the failures to inject and the count of live
 * objects. Objects are numbered in order of creation: after Open and OpenSession the data source
 * is 1 and the session 2. Tests that check one later step clear the log or set the failure only
 * after the setup calls, so that setup is neither counted nor broken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/FileName.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "RecordingProvider.h"
#include "../support/TempDir.h"

namespace {

using rec::Rec;

// One property as the provider should receive it. Both value members are compared whatever vt is,
// so the one vt does not use is expected neutral: empty text for VT_BOOL, 0 for VT_BSTR.
struct ExpectedProp {
    DBPROPID id;
    VARTYPE vt;
    std::u16string text;
    VARIANT_BOOL boolVal;
};

// One property set; sets and their properties are compared by position, so their order is part of
// what is expected.
struct ExpectedSet {
    GUID guid;
    std::vector<ExpectedProp> props;
};

struct PasswordCase {
    const char* name;
    const char16_t* password;
    BOOL encrypt;
    std::vector<ExpectedSet> sets;
};

TEST(DbConnection, OpenHandsTheProviderOneOrTwoRequiredPropertySets)
{
    const ExpectedSet fileSet{DBPROPSET_DBINIT, {{DBPROP_INIT_DATASOURCE, VT_BSTR, u"/data/a.sdf", 0}}};
    // The second set depends on a password that is neither null nor empty; encrypt alone adds
    // nothing. With TRUE and u"" one set is expected, with TRUE and u"s3cret" two, the second
    // holding the password and then the encrypt flag.
    const std::vector<PasswordCase> cases = {
        {"no password, not encrypted", nullptr, FALSE, {fileSet}},
        {"empty password, encrypted: encrypt is not passed", u"", TRUE, {fileSet}},
        {"null password, encrypted", nullptr, TRUE, {fileSet}},
        {"password, not encrypted",
         u"s3cret",
         FALSE,
         {fileSet, {DBPROPSET_PROVIDERINIT, {{DBPROP_PROVIDER_PASSWORD, VT_BSTR, u"s3cret", 0}}}}},
        {"password, encrypted",
         u"s3cret",
         TRUE,
         {fileSet,
          {DBPROPSET_PROVIDERINIT,
           {{DBPROP_PROVIDER_PASSWORD, VT_BSTR, u"s3cret", 0},
            {DBPROP_PROVIDER_ENCRYPT, VT_BOOL, u"", VARIANT_TRUE}}}}},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::ScopedRecordingProvider provider;
        {
            CDbConnection connection;
            EXPECT_EQ(connection.Open(u"/data/a.sdf", c.password, c.encrypt), S_OK);
            const auto& sets = Rec().dataSourceProperties;
            // The sizes are asserted, not just expected, because the loops below index both lists
            // by the same position.
            ASSERT_EQ(sets.size(), c.sets.size());
            for (std::size_t s = 0; s < sets.size(); ++s) {
                EXPECT_TRUE(sets[s].guid == c.sets[s].guid);
                ASSERT_EQ(sets[s].props.size(), c.sets[s].props.size());
                for (std::size_t p = 0; p < sets[s].props.size(); ++p) {
                    const rec::RecordedProp& got = sets[s].props[p];
                    const ExpectedProp& want = c.sets[s].props[p];
                    EXPECT_EQ(got.id, want.id);
                    EXPECT_EQ(got.options, DBPROPOPTIONS_REQUIRED);
                    // A null GUID, kind 0 and no name make up the null column ID: the property
                    // applies to no particular column.
                    EXPECT_TRUE(got.colid.uGuid.guid == GUID_NULL);
                    EXPECT_EQ(got.colid.eKind, 0u);
                    EXPECT_EQ(got.colid.uName.pwszName, nullptr);
                    EXPECT_EQ(got.vt, want.vt);
                    EXPECT_EQ(got.text, want.text);
                    EXPECT_EQ(got.boolVal, want.boolVal);
                }
            }
        }
        // Checked outside the inner block, once the connection has been destroyed and should have
        // released what it held.
        EXPECT_EQ(Rec().liveObjects, 0);
    }
}

struct FailureCase {
    const char* name;
    std::string failing;            // the operation told to fail
    HRESULT result;                 // what it returns
    std::vector<std::string> calls; // the calls of the second Open, in order
    bool dataSourceLeft;            // the new data source stays held after the failure
};

// The name is made absolute once: the provider gets that name, and a second connection reaches the
// same file after the current folder has changed. Only a plain open keeps it.
TEST(DbConnection, TheProviderAndTheSecondConnectionGetTheNameMadeAbsoluteOnce)
{
    TempDir dir;
    const std::u16string absolute = FileNameToUtf16(dir.File("a.sdf"));
    struct Case {
        const char* name;
        const char16_t* fileName;
        const char16_t* password;
        std::u16string given;  // what the provider is handed
        std::u16string second; // the name for a second connection; empty for none
    };
    // The empty name must reach the provider still empty, not turned into the path of the current
    // folder. With a password the provider gets the absolute name too, but no name is given out
    // for a second connection.
    const std::vector<Case> cases = {
        {"relative", u"a.sdf", nullptr, absolute, absolute},
        {"absolute", absolute.c_str(), nullptr, absolute, absolute},
        {"with a password", u"a.sdf", u"pw", absolute, u""},
        {"empty: as given", u"", nullptr, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec::ScopedRecordingProvider provider;
        CDbConnection connection;
        {
            // The folder is current only during Open. The name is asked for after this block, so a
            // relative name resolved that late would no longer lead into dir.
            CurrentFolder inDir(dir.path());
            ASSERT_EQ(connection.Open(c.fileName, c.password, FALSE), S_OK);
        }
        ASSERT_FALSE(Rec().dataSourceProperties.empty());
        // The file name is alone in the first set even when there is a password, which travels in
        // the second.
        ASSERT_EQ(Rec().dataSourceProperties[0].props.size(), 1u);
        EXPECT_EQ(Rec().dataSourceProperties[0].props[0].text, c.given);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        std::u16string second;
        EXPECT_EQ(connection.GetFileForSecondConnection(second), !c.second.empty());
        EXPECT_EQ(second, c.second);
    }
}

TEST(DbConnection, AFailingStepOfOpenIsReturnedAsIsAndTheSessionStays)
{
    // The old data source goes before the new one is created, so a failed creation leaves only the
    // first session alive. SetProperties is listed once although the password makes two sets: both
    // go in one call. The last case returns a success code other than S_OK, which Open must pass
    // on unchanged.
    const std::vector<FailureCase> cases = {
        {"create",
         "CoCreateInstance",
         REGDB_E_CLASSNOTREG,
         {"destroy data source 1", "CoCreateInstance IDBInitialize"},
         false},
        {"properties interface",
         "QI IDBProperties",
         E_NOINTERFACE,
         {"destroy data source 1", "CoCreateInstance IDBInitialize", "QI IDBInitialize", "QI IDBProperties"},
         true},
        {"set properties",
         "SetProperties",
         DB_E_ERRORSOCCURRED,
         {"destroy data source 1", "CoCreateInstance IDBInitialize", "QI IDBInitialize", "QI IDBProperties",
          "SetProperties"},
         true},
        {"initialize",
         "Initialize",
         DB_SEC_E_AUTH_FAILED,
         {"destroy data source 1", "CoCreateInstance IDBInitialize", "QI IDBInitialize", "QI IDBProperties",
          "SetProperties", "Initialize"},
         true},
        {"initialize with a warning counts as success",
         "Initialize",
         DB_S_ERRORSOCCURRED,
         {"destroy data source 1", "CoCreateInstance IDBInitialize", "QI IDBInitialize", "QI IDBProperties",
          "SetProperties", "Initialize"},
         true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::ScopedRecordingProvider provider;
        {
            CDbConnection connection;
            ASSERT_EQ(connection.Open(u"first.sdf", nullptr, FALSE), S_OK);
            ASSERT_EQ(connection.OpenSession(), S_OK);
            // The address of the session member is kept as well as the session, since users such
            // as the table page hold that address; a failed Open may change neither.
            IOpenRowset** place = connection.GetSession();
            IOpenRowset* firstSession = *place;
            ASSERT_NE(firstSession, nullptr);

            Rec().events.clear();
            Rec().failures[c.failing] = c.result;
            EXPECT_EQ(connection.Open(u"second.sdf", u"pw", TRUE), c.result);
            EXPECT_EQ(Rec().events, c.calls);
            EXPECT_EQ(connection.GetSession(), place);
            EXPECT_EQ(*place, firstSession);
            // The first session and, unless creation failed, the new data source.
            EXPECT_EQ(Rec().liveObjects, c.dataSourceLeft ? 2 : 1);
        }
        EXPECT_EQ(Rec().liveObjects, 0);
    }
}

TEST(DbConnection, SecondSessionReplacesAndReleasesTheFirst)
{
    rec::ScopedRecordingProvider provider;
    CDbConnection connection;
    ASSERT_EQ(connection.Open(u"a.sdf", nullptr, FALSE), S_OK);
    ASSERT_EQ(connection.OpenSession(), S_OK);
    IOpenRowset* first = *connection.GetSession();
    Rec().events.clear();
    ASSERT_EQ(connection.OpenSession(), S_OK);
    // The first session is already destroyed here, so its pointer is only compared. The new
    // session was created while the first still lived, so the two addresses cannot coincide.
    EXPECT_NE(*connection.GetSession(), first);
    // The filter drops the interface queries and leaves the order that matters: create first, then
    // release, so a failed creation can still keep the old session.
    EXPECT_EQ(rec::EventsStartingWith({"CreateSession", "destroy"}),
              (std::vector<std::string>{"CreateSession IOpenRowset", "destroy session 2"}));
    EXPECT_EQ(Rec().liveObjects, 2);
}

TEST(DbConnection, AFailedOpenSessionReturnsTheFailureAndKeepsTheSession)
{
    const std::vector<rec::FailingCallCase> cases = {
        {"create-session interface", "QI IDBCreateSession", E_NOINTERFACE},
        {"create session", "CreateSession", E_FAIL},
    };
    for (const rec::FailingCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::ScopedRecordingProvider provider;
        CDbConnection connection;
        ASSERT_EQ(connection.Open(u"a.sdf", nullptr, FALSE), S_OK);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        IOpenRowset* first = *connection.GetSession();
        Rec().failures[c.failing] = c.result;
        EXPECT_EQ(connection.OpenSession(), c.result);
        EXPECT_EQ(*connection.GetSession(), first);
        // The data source and the first session; a failure at either step leaves no extra object
        // behind.
        EXPECT_EQ(Rec().liveObjects, 2);
    }
}

TEST(DbConnection, OpenSessionWithoutADataSourceFailsWithoutCallingTheProvider)
{
    rec::ScopedRecordingProvider provider;
    CDbConnection connection;
    // Failure codes are negative HRESULTs; which one is returned is left open.
    EXPECT_LT(connection.OpenSession(), 0);
    EXPECT_EQ(*connection.GetSession(), nullptr);
    EXPECT_TRUE(Rec().events.empty());
}

TEST(DbConnection, DestructionReleasesTheSessionBeforeTheDataSource)
{
    rec::ScopedRecordingProvider provider;
    {
        CDbConnection connection;
        ASSERT_EQ(connection.Open(u"a.sdf", nullptr, FALSE), S_OK);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        Rec().events.clear();
    }
    // The log is read after the connection's block but inside the provider's, so it holds just the
    // two releases.
    EXPECT_EQ(Rec().events, (std::vector<std::string>{"destroy session 2", "destroy data source 1"}));
}

} // namespace
