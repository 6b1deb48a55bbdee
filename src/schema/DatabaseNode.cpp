/*
 * Turns what the provider says of the open database into display texts and shows them as property
 * rows. The constructor gives the node only its name row; AddFacts then formats the numbers,
 * stores each text in a member and adds rows that point at those members. The application id goes
 * through a small table that puts a format's name beside a known number.
 */
#include "schema/DatabaseNode.h"

#include <cstdint>
#include <new>

#include "platform/kernel/WideString.h"
#include "schema/DatabaseFacts.h"
#include "schema/StringPropertyItem.h"

namespace {

// The ids file formats register with the engine's application_id, each with the format's name.
struct KnownApplication {
    std::uint32_t id;
    const char16_t* name;
};

constexpr KnownApplication kKnownApplications[] = {
    {0x47504B47, u"GeoPackage"},           // "GPKG", from GeoPackage 1.2
    {0x47503130, u"GeoPackage 1.0"},       // "GP10"
    {0x47503131, u"GeoPackage 1.1"},       // "GP11"
    {0x4D504258, u"MBTiles"},              // "MPBX"
    {0x0F055111, u"Fossil repository"},    // 252006673
    {0x0F055112, u"Fossil checkout"},      // 252006674
    {0x0F055113, u"Fossil configuration"}, // 252006675
};

// "0x" and eight upper-case hexadecimal digits.
std::u16string Hex(std::uint32_t value)
{
    std::u16string text = u"0x";
    // The shift runs from 28 down to 0, four bits at a time, so the highest digit comes first and
    // leading zeros are kept.
    for (int shift = 28; shift >= 0; shift -= 4)
        text.push_back(u"0123456789ABCDEF"[(value >> shift) & 0xF]);
    return text;
}

std::u16string ApplicationIdText(std::int32_t applicationId)
{
    if (applicationId == 0)
        return u"0";
    // 252006674 becomes "0x0F055112 (Fossil checkout)"; an id that is not in the table, such as 1,
    // stays "0x00000001".
    std::u16string text = Hex(static_cast<std::uint32_t>(applicationId));
    const std::u16string name = KnownApplicationName(applicationId);
    if (!name.empty())
        text += u" (" + name + u")";
    return text;
}

} // namespace

std::u16string KnownApplicationName(std::int32_t applicationId)
{
    // The table's ids are unsigned, so the signed id is cast and the two compare as bit patterns.
    for (const KnownApplication& known : kKnownApplications)
        if (known.id == static_cast<std::uint32_t>(applicationId))
            return known.name;
    return {};
}

CDatabaseNode::CDatabaseNode(std::u16string_view fileName) : CSchemaNode(fileName)
{
}

void CDatabaseNode::AddFacts(const DatabaseFacts& facts)
{
    if (m_bFacts)
        return;
    m_bFacts = true;
    // All six texts are made before the first row is added, so running out of memory here adds
    // none of the rows.
    try {
        m_strFileSize = FormatDecimal(facts.fileSize) + u" bytes";
        m_strPageSize = FormatDecimal(facts.pageSize) + u" bytes";
        m_strEncoding = facts.encoding;
        m_strJournalMode = facts.journalMode;
        m_strUserVersion = FormatDecimal(facts.userVersion);
        m_strApplicationId = ApplicationIdText(facts.applicationId);
    } catch (const std::bad_alloc&) {
        return;
    }
    AddProperty<CStringPropertyItem>(u"File size", &m_strFileSize);
    AddProperty<CStringPropertyItem>(u"Page size", &m_strPageSize);
    AddProperty<CStringPropertyItem>(u"Encoding", &m_strEncoding);
    AddProperty<CStringPropertyItem>(u"Journal mode", &m_strJournalMode);
    AddProperty<CStringPropertyItem>(u"User version", &m_strUserVersion);
    AddProperty<CStringPropertyItem>(u"Application id", &m_strApplicationId);
}
