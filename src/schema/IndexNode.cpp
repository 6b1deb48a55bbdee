#include "schema/IndexNode.h"

#include <new>

#include "schema/StringPropertyItem.h"
#include "schema/YesNoPropertyItem.h"

namespace {

// Few indexes have more key columns than this.
constexpr std::size_t kReservedColumns = 16;

} // namespace

CIndexNode::CIndexNode(std::u16string_view name, bool primaryKey, bool unique)
    : CSchemaNode(name), m_columns(kReservedColumns), m_bPrimaryKey(primaryKey), m_bUnique(unique)
{
    AddProperty<CYesNoPropertyItem>(u"Primary key", &m_bPrimaryKey);
    AddProperty<CYesNoPropertyItem>(u"Unique", &m_bUnique);
}

void CIndexNode::AddDefinition(std::u16string_view definition)
{
    if (m_bDefinition)
        return;
    m_bDefinition = true;
    try {
        m_strDefinition = definition;
    } catch (const std::bad_alloc&) {
        return;
    }
    AddProperty<CStringPropertyItem>(u"Definition", &m_strDefinition);
}

// The columns go before the node's own rows and name.
CIndexNode::~CIndexNode()
{
    m_columns.Clear();
}
