#pragma once

#include <iosfwd>
#include <string>

class CDbConnection;

// The dump's exit codes.
constexpr int kDumpExitSuccess = 0;
constexpr int kDumpExitFailure = 1;        // the file, its session or the table did not open
constexpr int kDumpExitUsage = 2;          // the command line or the password line was refused
constexpr int kDumpExitUnreadableRows = 3; // rows asked for were printed empty or lay past a failed count

// Opens file (UTF-8, or bytes the lossless file-name scheme carries) and a session on it, as the Open
// command does. An empty password means none. On failure writes the Open command's message to err
// ("Cannot open database file: " + file, with a second line saying why where the window says it, or
// "Failed to open session.") and returns kDumpExitFailure; kDumpExitSuccess otherwise.
int OpenDumpSession(CDbConnection& connection, const std::string& file, const std::u16string& password, bool encrypted,
                    std::ostream& err);
