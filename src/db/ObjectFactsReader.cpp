#include "db/ObjectFactsReader.h"

#include <new>
#include <string>
#include <string_view>

#include "schema/ObjectFacts.h"
#include "schema/TableNode.h"

namespace {

// The current row's facts; out of memory leaves them short.
ObjectFacts FactsOf(const CObjectFactsReader& reader)
{
    ObjectFacts facts;
    const ObjectFactsRecord& row = reader.GetRecord();
    facts.kind = reader.GetText(4);
    facts.strict = row.STRICT == VARIANT_TRUE;
    facts.module = reader.GetText(6);
    facts.moduleAvailable = row.MODULE_AVAILABLE == VARIANT_TRUE;
    facts.definition = reader.GetText(8);
    return facts;
}

} // namespace

void ReadTableFacts(CTableNode& table, IOpenRowset** session)
{
    if (table.HasFacts())
        return;
    try {
        CObjectFactsReader reader;
        if (reader.Open(session, table.IsView() ? u"view" : u"table", table.GetName().c_str(), nullptr) != S_OK)
            return;
        // The name restriction matches the name exactly; the node's is the whole one.
        while (reader.MoveNext() == S_OK)
            if (reader.GetText(2) == table.GetName())
                table.AddFacts(FactsOf(reader));
    } catch (const std::bad_alloc&) {
    }
}

void ReadIndexFacts(CTableNode& table, IOpenRowset** session)
{
    CNodeArray<CIndexNode>& indexes = table.GetIndexes();
    if (indexes.IsEmpty())
        return;
    CObjectFactsReader reader;
    if (reader.Open(session, u"index", nullptr, table.GetName().c_str()) != S_OK)
        return;
    HRESULT moved;
    while ((moved = reader.MoveNext()) == S_OK) {
        const std::u16string_view name = reader.GetText(2);
        // The primary key's node carries its constraint's name, which an index may carry too.
        for (std::size_t i = 0; i < indexes.GetCount(); ++i)
            if (!indexes.GetAt(i)->IsPrimaryKey() && indexes.GetAt(i)->GetName() == name)
                indexes.GetAt(i)->AddDefinition(reader.GetText(8));
    }
    if (FAILED(moved))
        return;
    // The primary key's definition is part of the table's text.
    for (std::size_t i = 0; i < indexes.GetCount(); ++i)
        indexes.GetAt(i)->AddDefinition(u"");
}
