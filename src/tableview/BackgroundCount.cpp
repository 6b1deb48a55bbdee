#include "tableview/BackgroundCount.h"

#include <utility>

#include "db/DbConnection.h"
#include "db/TableCursor.h"

bool CBackgroundCount::Start(const std::u16string& fileName, const std::u16string& tableName,
                             std::function<void()> ended)
{
    return m_thread.Start([this, fileName, tableName, ended = std::move(ended)] {
        Result result;
        {
            CDbConnection connection;
            CTableCursor cursor;
            result.connected = connection.Open(fileName.c_str(), nullptr, FALSE);
            if (SUCCEEDED(result.connected))
                result.connected = connection.OpenSession();
            if (SUCCEEDED(result.connected))
                result.counted =
                    OpenTableForPage(connection.GetSession(), tableName.c_str(), cursor, result.rows, &result.opened);
            // The rowset goes before the session and the data source, all on this thread.
            cursor.Close();
        }
        m_result = result;
        if (ended)
            ended();
    });
}
