/*
 * Turns a column record into a schema node whose property rows point at the node's own members.
 * The constructor copies the values before it adds the rows, and a row shows whatever its member
 * holds when its text is asked for. AddFacts can later extend the list with three texts from the
 * engine.
 */
#include "schema/ColumnNode.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

#include "schema/ColumnFacts.h"
#include "schema/ColumnRecord.h"
#include "schema/IntPropertyItem.h"
#include "schema/StringPropertyItem.h"
#include "schema/TypePropertyItem.h"
#include "schema/YesNoPropertyItem.h"

namespace {

// The record's whole name, or its name field up to its terminating zero, never past the field.
std::u16string_view RecordName(const ColumnRecord& column)
{
    if (column.wholeName)
        return column.wholeName;
    // A field with no zero in it gives a name of all 129 characters, because the search then stops
    // at the field's end.
    const auto* end = std::find(std::begin(column.name), std::end(column.name), u'\0');
    return std::u16string_view(column.name, static_cast<std::size_t>(end - std::begin(column.name)));
}

} // namespace

CColumnNode::CColumnNode(const ColumnRecord& column)
    : CSchemaNode(RecordName(column)), m_nSize(static_cast<LONG>(column.size)), m_nSeed(column.seed),
      m_nIncrement(column.increment), m_bIdentity(column.autoIncrement != 0),
      m_bNullable((column.flags & DBCOLUMNFLAGS_ISNULLABLE) != 0), m_bPrimaryKey(false), m_wType(column.type)
{
    AddProperty<CYesNoPropertyItem>(u"Primary key", &m_bPrimaryKey);
    AddProperty<CYesNoPropertyItem>(u"Identity", &m_bIdentity);
    // Decided once, here: other columns get no seed rows, though their members are still set.
    if (m_bIdentity) {
        AddProperty<CIntPropertyItem>(u"Seed", &m_nSeed);
        AddProperty<CIntPropertyItem>(u"Increment", &m_nIncrement);
    }
    AddProperty<CTypePropertyItem>(u"OLE DB Type", &m_wType);
    AddProperty<CIntPropertyItem>(u"Size", &m_nSize);
    AddProperty<CYesNoPropertyItem>(u"Nullable", &m_bNullable);
}

void CColumnNode::AddFacts(const ColumnFacts& facts)
{
    if (m_bFacts)
        return;
    m_bFacts = true;
    // All three texts are copied before any row is added, so a failed copy adds no rows, and the
    // flag set above makes later calls return at once.
    try {
        m_strDeclaredType = facts.declaredType;
        m_strDefault = facts.defaultText;
        m_strCollation = facts.collation;
    } catch (const std::bad_alloc&) {
        return;
    }
    AddProperty<CStringPropertyItem>(u"Declared type", &m_strDeclaredType);
    AddProperty<CStringPropertyItem>(u"Default", &m_strDefault);
    AddProperty<CStringPropertyItem>(u"Collation", &m_strCollation);
}
