/*
 * Counts a table on a worker thread over its own connection; each step runs only if the one before
 * succeeded, so a failure leaves the later codes at E_FAIL.
 */
#include "tableview/BackgroundCount.h"

#include <utility>

bool CBackgroundCount::Start(const std::u16string& fileName, const std::u16string& tableName,
                             std::function<void()> ended)
{
    return m_thread.Start([this, fileName, tableName, ended = std::move(ended)] {
        Result result;
        result.connected = m_connection.Open(fileName.c_str(), nullptr, FALSE);
        if (SUCCEEDED(result.connected))
            result.connected = m_connection.OpenSession();
        if (SUCCEEDED(result.connected))
            result.counted =
                OpenTableForPage(m_connection.GetSession(), tableName.c_str(), m_cursor, result.rows, &result.opened);
        // Stored before ended runs, so the callback comes after the result.
        m_result = result;
        if (ended)
            ended();
    });
}
