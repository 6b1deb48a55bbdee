#include "schema/SchemaNode.h"

#include "schema/StringPropertyItem.h"

CSchemaNode::CSchemaNode(std::u16string_view name) : m_strName(name), m_nTable(0)
{
    AddProperty<CStringPropertyItem>(u"Name", &m_strName);
}

// The members go in reverse order: the property rows first, then the name they point at.
CSchemaNode::~CSchemaNode() = default;
