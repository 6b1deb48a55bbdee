/*
 * Passes the name of each row of one table type to a callback, stopping at the first move that is
 * not S_OK.
 */
#include "db/TableListReader.h"

void ReadTableNames(IOpenRowset** session, const OLECHAR* tableType,
                    const std::function<void(std::u16string_view name)>& take)
{
    const bool views = std::u16string_view(tableType) == u"VIEW";
    CTableListReader reader;
    if (SUCCEEDED(reader.Open(session, nullptr, nullptr, nullptr, tableType))) {
        while (reader.MoveNext() == S_OK) {
            if (views && reader.GetText(4) != u"VIEW")
                continue;
            // The name is valid only until the next move, so take must copy what it keeps.
            take(reader.GetTableName());
        }
    }
    reader.Close();
}
