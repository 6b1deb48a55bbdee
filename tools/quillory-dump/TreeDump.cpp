#include "quillory-dump/TreeDump.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/kernel/FileName.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/DatabaseFactsReader.h"
#include "db/ObjectFactsReader.h"
#include "db/TableDefinitionReader.h"
#include "db/TableListReader.h"
#include "schema/DatabaseNode.h"
#include "schema/SchemaTreeItems.h"
#include "schema/TableNode.h"
#include "quillory-dump/DumpSession.h"
#include "quillory-dump/DumpText.h"

namespace {

// The tables and then the views as the tree lists them after opening a database: one node per row
// of the table list, in the reader's order, holding its name only.
std::vector<std::unique_ptr<CTableNode>> ReadTables(IOpenRowset** session)
{
    std::vector<std::unique_ptr<CTableNode>> tables;
    for (const OLECHAR* type : {u"TABLE", u"VIEW"}) {
        const bool view = std::u16string_view(type) == u"VIEW";
        ReadTableNames(session, type,
                       [&](std::u16string_view name) { tables.push_back(std::make_unique<CTableNode>(name, view)); });
    }
    return tables;
}

void AppendLine(std::string& out, int level, std::string_view text)
{
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out.append(text);
    out.push_back('\n');
}

void AppendItem(std::string& out, int level, const TreeItem& item)
{
    AppendLine(out, level, EscapeText(item.text));
    if (item.node) {
        const CPropertyItemArray& rows = item.node->GetProperties();
        for (std::size_t i = 0; i < rows.GetCount(); ++i) {
            const CPropertyItem& row = *rows.GetAt(i);
            // Property rows share the indent of the item's children: for an item at level 1 both
            // start after four spaces, and the dash marks the rows.
            AppendLine(out, level + 1, "- " + EscapeText(row.GetName()) + ": " + EscapeText(row.GetValueText()));
        }
    }
    for (const TreeItem& child : item.children)
        AppendItem(out, level + 1, child);
}

} // namespace

void DumpTree(const std::u16string& fileName, IOpenRowset** session, const std::function<bool(std::string_view)>& write)
{
    std::vector<std::unique_ptr<CTableNode>> tables = ReadTables(session);

    // One table at a time, as the tree shows it selected and expanded, and let go once written: the
    // tree of a file of any size costs one table's nodes and text beside the names. The root comes
    // first, with the database's rows.
    std::string text;
    CDatabaseNode database(fileName);
    ReadDatabaseFacts(database, session);
    AppendItem(text, 0, RootItem(fileName, &database));
    for (std::unique_ptr<CTableNode>& table : tables) {
        if (!write(text))
            return;
        text.clear();
        ReadTableFacts(*table, session);
        TreeItem item = TableItem(*table);
        // Expanding removes the placeholder; a table whose definition cannot be read keeps no
        // children.
        item.children.clear();
        if (SUCCEEDED(ReadTableDefinition(*table, session)))
            item.children = BuildTableItems(*table);
        AppendItem(text, 1, item);
        table.reset();
    }
    write(text);
}

void DumpTree(const std::u16string& fileName, IOpenRowset** session, std::string& out)
{
    DumpTree(fileName, session, [&](std::string_view text) {
        out.append(text);
        return true;
    });
}

int RunTreeMode(const std::string& file, const std::u16string& password, bool encrypted, std::ostream& out,
                std::ostream& err)
{
    CDbConnection connection;
    if (const int opened = OpenDumpSession(connection, file, password, encrypted, err); opened != kDumpExitSuccess)
        return opened;
    DumpTree(FileNameToUtf16(file), connection.GetSession(), [&](std::string_view text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out);
    });
    out.flush();
    return out ? kDumpExitSuccess : kDumpExitFailure;
}
