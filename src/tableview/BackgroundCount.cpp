/*
 * Opens a connection, session and table cursor on a worker thread and leaves them, with the
 * result, in a state block shared with the owner.
 */
#include "tableview/BackgroundCount.h"

#include <utility>

CBackgroundCount::CBackgroundCount() : m_pState(std::make_shared<State>()) {}

CBackgroundCount::~CBackgroundCount()
{
    m_thread.Abandon();
}

bool CBackgroundCount::Start(const std::u16string& fileName, const std::u16string& tableName,
                             std::function<void()> ended)
{
    return m_thread.Start([state = m_pState, fileName, tableName, ended = std::move(ended)]() mutable {
        Result result;
        // A failure skips the later steps: if Open fails, connected holds its code while opened
        // and counted stay E_FAIL and rows 0.
        result.connected = state->connection.Open(fileName.c_str(), nullptr, FALSE);
        if (SUCCEEDED(result.connected))
            result.connected = state->connection.OpenSession();
        if (SUCCEEDED(result.connected))
            result.counted = OpenTableForPage(state->connection.GetSession(), tableName.c_str(), state->cursor,
                                              result.rows, &result.opened);
        state->result = result;
        if (ended)
            ended();
        // An abandoned count closes its cursor and connection here.
        state.reset();
    });
}
