/*
 * Turns the provider's facts into a table's or view's property rows. Each row points at a string
 * member of the node, so the texts are stored before the rows that show them are added.
 */
#include "schema/TableNode.h"

#include <new>

#include "schema/ObjectFacts.h"
#include "schema/StringPropertyItem.h"

CTableNode::CTableNode(std::u16string_view name, bool view) : CSchemaNode(name), m_bView(view)
{
    SetTableFlag(1);
}

void CTableNode::AddFacts(const ObjectFacts& facts)
{
    if (m_bFacts)
        return;
    // Set before anything can fail: if the copies below run out of memory, the node stays without
    // these rows and a later call does not try again.
    m_bFacts = true;
    try {
        m_strKind = facts.kind;
        if (facts.strict)
            m_strKind += u", STRICT";
        m_strModule = facts.module;
        if (!facts.moduleAvailable)
            m_strModule += u" (not in this SQLite)";
        m_strDefinition = facts.definition;
    } catch (const std::bad_alloc&) {
        return;
    }
    const bool isVirtual = !facts.module.empty() || facts.kind == u"virtual";
    if (!m_bView)
        AddProperty<CStringPropertyItem>(u"Kind", &m_strKind);
    if (isVirtual)
        AddProperty<CStringPropertyItem>(u"Module", &m_strModule);
    AddProperty<CStringPropertyItem>(u"Definition", &m_strDefinition);
}

// Columns, then indexes, then foreign keys, before the node's own rows and name; members alone would
// go in the reverse order.
CTableNode::~CTableNode()
{
    m_columns.Clear();
    m_indexes.Clear();
    m_foreignKeys.Clear();
}
