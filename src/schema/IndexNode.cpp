#include "schema/IndexNode.h"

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

// The columns go before the node's own rows and name.
CIndexNode::~CIndexNode()
{
    m_columns.Clear();
}
