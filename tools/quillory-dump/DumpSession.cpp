/*
 * Opens a database file and then a session on it, stopping at the first step that fails with a
 * message and the failure code.
 */
#include "quillory-dump/DumpSession.h"

#include <ostream>

#include "platform/kernel/FileName.h"
#include "db/DbConnection.h"

int OpenDumpSession(CDbConnection& connection, const std::string& file, const std::u16string& password, bool encrypted,
                    std::ostream& err)
{
    const std::u16string fileName = FileNameToUtf16(file);
    // An empty password goes to Open as a null pointer, not as an empty string.
    if (FAILED(connection.Open(fileName.c_str(), password.empty() ? nullptr : password.c_str(),
                               encrypted ? TRUE : FALSE))) {
        err << "Cannot open database file: " << file << '\n';
        return kDumpExitFailure;
    }
    if (FAILED(connection.OpenSession())) {
        err << "Failed to open session.\n";
        return kDumpExitFailure;
    }
    return kDumpExitSuccess;
}
