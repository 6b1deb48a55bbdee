#pragma once

#include <cstdint>
#include <string>

#include "schema/SchemaNode.h"

struct DatabaseFacts;

// The open database, hung on the tree's root. Rows: "Name" (the file name as given), then once the
// provider's facts arrive "File size", "Page size", "Encoding", "Journal mode", "User version" and
// "Application id" (its number, and the format's name when it is a known one).
class CDatabaseNode : public CSchemaNode {
public:
    explicit CDatabaseNode(std::u16string_view fileName);

    // Appends the rows of the provider's facts; only the first call counts.
    void AddFacts(const DatabaseFacts& facts);
    // Whether the facts' rows are there.
    bool HasFacts() const { return m_bFacts; }

private:
    bool m_bFacts = false;
    std::u16string m_strFileSize;
    std::u16string m_strPageSize;
    std::u16string m_strEncoding;
    std::u16string m_strJournalMode;
    std::u16string m_strUserVersion;
    std::u16string m_strApplicationId;
};

// The name of the file format whose programs write applicationId into their files (GeoPackage,
// MBTiles, Fossil's repositories, checkouts and configuration), or empty for an id it does not know.
std::u16string KnownApplicationName(std::int32_t applicationId);
