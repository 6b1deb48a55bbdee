/*
 * Opens the caller's connection on a file and then a session on that connection, stopping at the
 * first step that fails, so on success the caller can take the session from it.
 */
#include "quillory-dump/DumpSession.h"

#include <ostream>

#include "platform/kernel/FileName.h"
#include "platform/kernel/Utf8Codec.h"
#include "db/OpenFailure.h"
#include "db/DbConnection.h"

int OpenDumpSession(CDbConnection& connection, const std::string& file, const std::u16string& password, bool encrypted,
                    std::ostream& err)
{
    const std::u16string fileName = FileNameToUtf16(file);
    const HRESULT opened =
        connection.Open(fileName.c_str(), password.empty() ? nullptr : password.c_str(), encrypted ? TRUE : FALSE);
    if (FAILED(opened)) {
        // Prints the name as the caller gave it, not the UTF-16 form, so its bytes come out
        // unchanged.
        err << "Cannot open database file: " << file << '\n';
        if (const char16_t* reason = OpenFailureReason(opened))
            err << Utf16ToUtf8(reason) << '\n';
        return kDumpExitFailure;
    }
    if (FAILED(connection.OpenSession())) {
        err << "Failed to open session.\n";
        return kDumpExitFailure;
    }
    return kDumpExitSuccess;
}
