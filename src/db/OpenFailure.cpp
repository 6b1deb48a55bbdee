/*
 * Turns a data source's initialisation result into a fixed sentence for the user, by searching a
 * constant table of result and text pairs from top to bottom.
 */
#include "db/OpenFailure.h"

#include "platform/oledb/OleDbResults.h"

namespace {

struct Reason {
    HRESULT result;
    const char16_t* text;
};

// Results are matched by exact value and the first match wins, so a second entry for the same
// result would never be reached.
constexpr Reason kReasons[] = {
    {STG_E_FILENOTFOUND, u"The file does not exist."},
    {STG_E_ACCESSDENIED, u"The file cannot be read: permission denied."},
    {DB_E_FILEISFOLDER, u"The name is a folder's, not a file's."},
    {STG_E_INVALIDHEADER, u"The file is not a database file."},
    {STG_E_DOCFILECORRUPT, u"The database file is damaged."},
    {STG_E_LOCKVIOLATION, u"The file is in use by another program."},
    {DB_E_INTERRUPTEDCHANGE, u"A program stopped in the middle of changing the file. Open it once with that program, "
                             u"or with sqlite3, to finish the change."},
    {DB_SEC_E_AUTH_FAILED, u"The file is encrypted, and no password was given."},
    {DB_SEC_E_WRONGKEY, u"The password is wrong, or the file is encrypted in a way Quillory does not read."},
};

} // namespace

const char16_t* OpenFailureReason(HRESULT initialized)
{
    for (const Reason& reason : kReasons)
        if (reason.result == initialized)
            return reason.text;
    // Success codes end here too, since the table lists only failures.
    return nullptr;
}
