/*
 * Builds tree items as plain values from schema nodes, without touching a window. A table starts
 * as the result of TableItem, with one placeholder below it; BuildTableItems supplies the groups
 * that go under it once the node's arrays are filled. Texts are copied into the items but node
 * pointers are borrowed, so the nodes must outlive any use of those pointers.
 */
#include "schema/SchemaTreeItems.h"

#include "schema/DatabaseNode.h"
#include "schema/TableNode.h"

namespace {

TreeItem MakeItem(std::u16string text, int image, int selectedImage, CSchemaNode* node)
{
    TreeItem item;
    item.text = std::move(text);
    item.image = image;
    item.selectedImage = selectedImage;
    item.node = node;
    return item;
}

// A group has no node, so code that reads an item's node must check for null first.
TreeItem GroupItem(const char16_t* text)
{
    return MakeItem(text, kImageFolder, kImageFolderOpen, nullptr);
}

// Every index column and foreign-key column shows the key images.
template <class Node>
TreeItem KeyColumnItem(Node& column)
{
    // Node must derive from CSchemaNode, as the item keeps only a base pointer.
    return MakeItem(column.GetName(), kImageKey, kImageKeySelected, &column);
}

} // namespace

TreeItem RootItem(const std::u16string& fileName, CDatabaseNode* database)
{
    return MakeItem(fileName, kImageDatabase, kImageDatabase, database);
}

TreeItem TableItem(CTableNode& table)
{
    const bool view = table.IsView();
    TreeItem item = MakeItem(table.GetName(), view ? kImageView : kImageTable,
                             view ? kImageViewSelected : kImageTableSelected, &table);
    item.children.push_back(PlaceholderItem());
    return item;
}

TreeItem PlaceholderItem()
{
    return MakeItem(kPlaceholderText, kImageFolder, kImageFolderOpen, nullptr);
}

std::vector<TreeItem> BuildTableItems(CTableNode& table)
{
    std::vector<TreeItem> groups;

    // This group is added even when it has no children, unlike the two below.
    TreeItem columns = GroupItem(kColumnsGroupText);
    for (std::size_t i = 0; i < table.GetColumns().GetCount(); ++i) {
        CColumnNode& column = *table.GetColumns().GetAt(i);
        // The flag is read now, so the key columns must be marked before this call; marking one
        // later does not change an item already built.
        const bool key = column.IsPrimaryKey();
        columns.children.push_back(MakeItem(column.GetName(), key ? kImageKey : kImageColumn,
                                            key ? kImageKeySelected : kImageColumnSelected, &column));
    }
    groups.push_back(std::move(columns));

    if (!table.GetIndexes().IsEmpty()) {
        TreeItem indexes = GroupItem(kIndexesGroupText);
        for (std::size_t i = 0; i < table.GetIndexes().GetCount(); ++i) {
            CIndexNode& index = *table.GetIndexes().GetAt(i);
            const bool key = index.IsPrimaryKey();
            TreeItem item = MakeItem(index.GetName(), key ? kImageKey : kImageIndex,
                                     key ? kImageKeySelected : kImageIndexSelected, &index);
            for (std::size_t j = 0; j < index.GetColumns().GetCount(); ++j)
                item.children.push_back(KeyColumnItem(*index.GetColumns().GetAt(j)));
            indexes.children.push_back(std::move(item));
        }
        groups.push_back(std::move(indexes));
    }

    if (!table.GetForeignKeys().IsEmpty()) {
        TreeItem foreignKeys = GroupItem(kForeignKeysGroupText);
        for (std::size_t i = 0; i < table.GetForeignKeys().GetCount(); ++i) {
            CForeignKeyNode& foreignKey = *table.GetForeignKeys().GetAt(i);
            // The pairs below are listed by the referencing column's name; the matched column is
            // reached only through the pair's node.
            TreeItem item = MakeItem(foreignKey.GetName(), kImageForeignKey, kImageForeignKeySelected, &foreignKey);
            for (std::size_t j = 0; j < foreignKey.GetColumns().GetCount(); ++j)
                item.children.push_back(KeyColumnItem(*foreignKey.GetColumns().GetAt(j)));
            foreignKeys.children.push_back(std::move(item));
        }
        groups.push_back(std::move(foreignKeys));
    }

    // A table with two columns, one index and no foreign keys gives two groups: "Columns" with two
    // children and "Indexes" with one.
    return groups;
}
