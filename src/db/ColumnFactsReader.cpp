#include "db/ColumnFactsReader.h"

#include <new>

#include "schema/ColumnFacts.h"
#include "schema/TableNode.h"

void ReadColumnFacts(CTableNode& table, IOpenRowset** session)
{
    CNodeArray<CColumnNode>& columns = table.GetColumns();
    if (columns.IsEmpty())
        return;
    try {
        CColumnFactsReader reader;
        if (reader.Open(session, table.GetName().c_str(), nullptr) != S_OK)
            return;
        while (reader.MoveNext() == S_OK) {
            const ULONG position = reader.GetRecord().ORDINAL_POSITION;
            if (position == 0 || position > columns.GetCount())
                continue;
            CColumnNode& column = *columns.GetAt(position - 1);
            if (column.GetName() != reader.GetText(2))
                continue;
            ColumnFacts facts;
            facts.declaredType = reader.GetText(4);
            facts.defaultText = reader.GetText(5);
            facts.collation = reader.GetText(6);
            column.AddFacts(facts);
        }
    } catch (const std::bad_alloc&) {
    }
}
