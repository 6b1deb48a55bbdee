#pragma once

#include <string>
#include <vector>

class CDatabaseNode;
class CSchemaNode;
class CTableNode;

// The items of the schema tree as the tree window and the dump tool both build them, so that the two
// show the same texts, images and order.

// Positions in the tree's image list.
enum SchemaImage : int {
    kImageDatabase = 0,
    kImageTable = 1,
    kImageTableSelected = 2,
    kImageFolder = 3,
    kImageFolderOpen = 4,
    kImageColumn = 5,
    kImageColumnSelected = 6,
    kImageKey = 7,
    kImageKeySelected = 8,
    kImageIndex = 9,
    kImageIndexSelected = 10,
    kImageForeignKey = 11,
    kImageForeignKeySelected = 12,
    kImageView = 13,
    kImageViewSelected = 14,
};

// The icon resources that fill the image list, one image each, in image order.
inline constexpr int kSchemaImageIcons[] = {137, 138, 139, 143, 144, 145, 146, 147, 148, 149, 151, 152, 153, 160, 161};

// The text of the child that marks a table whose definition has not been read yet.
inline constexpr char16_t kPlaceholderText[] = u"*";
inline constexpr char16_t kColumnsGroupText[] = u"Columns";
inline constexpr char16_t kIndexesGroupText[] = u"Indexes";
inline constexpr char16_t kForeignKeysGroupText[] = u"Foreign Keys";

// One tree item with the items below it, in insertion order.
struct TreeItem {
    std::u16string text;            // the item's text, exactly as shown
    int image = 0;                  // image list position, normal
    int selectedImage = 0;          // image list position, selected
    CSchemaNode* node = nullptr;    // the item data: not owned (the tree owns table nodes, they own the
                                    // rest); null for the groups and the placeholder
    std::vector<TreeItem> children; // owned by this item
};

// The root item: the database file name exactly as given, the database's node (not owned; null for
// none) as its item data, no children.
TreeItem RootItem(const std::u16string& fileName, CDatabaseNode* database = nullptr);

// A table or view item before its first expansion: its name, its node, and the placeholder below it.
TreeItem TableItem(CTableNode& table);

// The placeholder child of an unread table.
TreeItem PlaceholderItem();

// The children of a table item once its definition has been read into the node: "Columns" always,
// then "Indexes" and "Foreign Keys" only when the table has any, each with its members in the order
// of the node's arrays. The items point at nodes owned by table.
std::vector<TreeItem> BuildTableItems(CTableNode& table);
