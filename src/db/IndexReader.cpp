#include "db/IndexReader.h"

#include <new>
#include <string_view>
#include <vector>

#include "schema/TableNode.h"

namespace {

template <class Node>
Node* FindByName(const CNodeArray<Node>& nodes, std::u16string_view name)
{
    for (std::size_t i = 0; i < nodes.GetCount(); ++i)
        if (nodes.GetAt(i)->GetName() == name)
            return nodes.GetAt(i);
    return nullptr;
}

// The primary key's node came from the table's constraints, each column ascending; a row of the
// key's own index tells a column's real order (PRIMARY KEY (host, time DESC)).
void TakePrimaryKeyOrder(CTableNode& tableNode, std::u16string_view columnName, SHORT collation)
{
    const CNodeArray<CIndexNode>& indexes = tableNode.GetIndexes();
    for (std::size_t i = 0; i < indexes.GetCount(); ++i) {
        if (!indexes.GetAt(i)->IsPrimaryKey())
            continue;
        if (CIndexColumnNode* column = FindByName(indexes.GetAt(i)->GetColumns(), columnName))
            column->SetCollation(collation);
        return;
    }
}

} // namespace

void ReadIndexes(CTableNode& tableNode, IOpenRowset** session)
{
    CIndexReader reader;
    const std::u16string& tableName = tableNode.GetName();
    if (reader.Open(session, nullptr, nullptr, nullptr, nullptr, tableName.c_str()) != S_OK)
        return;
    // The indexes this reading added, each with the key position of its last column. Index names are
    // unique in a file, yet two may arrive alike from a provider that cannot tell them apart: a row
    // continues the latest index added under its name unless its key position goes back below that
    // index's last one, which starts an index of its own. The primary key's node, which may carry the
    // name of another index, is never continued.
    struct Added {
        CIndexNode* node;
        ULONG lastPosition;
    };
    std::vector<Added> added;
    const IndexRecord& row = reader.GetRecord();
    while (reader.MoveNext() == S_OK) {
        // The primary key came with the table's constraints, all but the order of its columns.
        if (row.PRIMARY_KEY == VARIANT_TRUE) {
            TakePrimaryKeyOrder(tableNode, reader.GetColumnName(), row.COLLATION);
            continue;
        }
        const std::u16string_view indexName = reader.GetIndexName();
        if (FindByName(tableNode.GetForeignKeys(), indexName))
            continue;
        const ULONG position = row.ORDINAL_POSITION;
        Added* index = nullptr;
        for (auto it = added.rbegin(); it != added.rend(); ++it) {
            if (it->node->GetName() == indexName) {
                if (position >= it->lastPosition)
                    index = &*it;
                break;
            }
        }
        if (!index) {
            CIndexNode* node = tableNode.GetIndexes().Emplace(indexName, false, row.UNIQUE == VARIANT_TRUE);
            if (!node)
                continue;
            try {
                index = &added.emplace_back(Added{node, 0});
            } catch (const std::bad_alloc&) {
                continue; // out of memory: the index stays, without its columns
            }
        }
        index->node->GetColumns().Emplace(reader.GetColumnName(), row.COLLATION);
        if (position != 0)
            index->lastPosition = position;
    }
    reader.Close();
}
