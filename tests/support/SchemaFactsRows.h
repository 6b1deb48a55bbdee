#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The property rows the tree shows after the rows of the Parts, as the dump writes them (without
// indentation): the root's facts of a database file and a column's facts in the engine's words.

// The root's rows for the file at path, as it is on disk now: its name as given, its size, a page of
// pageSize bytes, UTF-8, and the journal mode, user version and application id given.
inline std::vector<std::string> DatabaseFactsRows(const std::string& path, const std::string& journalMode = "delete",
                                                  const std::string& userVersion = "0",
                                                  const std::string& applicationId = "0", int pageSize = 4096)
{
    return {"- Name: " + path,
            "- File size: " + std::to_string(std::filesystem::file_size(path)) + " bytes",
            "- Page size: " + std::to_string(pageSize) + " bytes",
            "- Encoding: UTF-8",
            "- Journal mode: " + journalMode,
            "- User version: " + userVersion,
            "- Application id: " + applicationId};
}

// A column's rows: its declared type, default and collation, each empty when there is none.
inline std::vector<std::string> ColumnFactsRows(const std::string& declaredType, const std::string& defaultText = "",
                                                const std::string& collation = "BINARY")
{
    return {"- Declared type: " + declaredType, "- Default: " + defaultText, "- Collation: " + collation};
}

// The same rows as the dump writes them, each indented level steps of two spaces.
inline std::string IndentedRows(const std::vector<std::string>& rows, int level)
{
    std::string text;
    for (const std::string& row : rows)
        text += std::string(static_cast<std::size_t>(level) * 2, ' ') + row + "\n";
    return text;
}
