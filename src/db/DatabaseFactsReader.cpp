#include "db/DatabaseFactsReader.h"

#include <new>

#include "schema/DatabaseFacts.h"
#include "schema/DatabaseNode.h"

void ReadDatabaseFacts(CDatabaseNode& database, IOpenRowset** session)
{
    try {
        CDatabaseFactsReader reader;
        if (reader.Open(session) != S_OK || reader.MoveNext() != S_OK)
            return;
        const DatabaseFactsRecord& row = reader.GetRecord();
        DatabaseFacts facts;
        facts.fileSize = row.FILE_SIZE;
        facts.pageSize = row.PAGE_SIZE;
        facts.encoding = reader.GetText(5);
        facts.journalMode = reader.GetText(6);
        facts.userVersion = row.USER_VERSION;
        facts.applicationId = row.APPLICATION_ID;
        database.AddFacts(facts);
    } catch (const std::bad_alloc&) {
    }
}
