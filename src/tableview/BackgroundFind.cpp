/*
 * Steps a row finder through a table on a worker thread and reports each step, until a result
 * other than DB_S_STOPLIMITREACHED or a set cancel flag ends it.
 */
#include "tableview/BackgroundFind.h"

#include <utility>

#include "db/DbConnection.h"
#include "db/RowFinder.h"

CBackgroundFind::~CBackgroundFind()
{
    Cancel();
    m_thread.Abandon();
}

bool CBackgroundFind::Start(const Request& request, Report report)
{
    // The captures are copies, and the flag is shared, so the thread can outlive this object.
    return m_thread.Start([request, report = std::move(report), cancelled = m_pCancelled] {
        // The connection and the search live on this thread only, and go with it.
        CDbConnection connection;
        HRESULT hr = connection.Open(request.fileName.c_str(), nullptr, FALSE);
        if (SUCCEEDED(hr))
            hr = connection.OpenSession();
        CRowFinder finder;
        if (SUCCEEDED(hr))
            hr = finder.Start(connection.GetSession(), request.tableName, request.text, request.ordinal,
                              request.backward, request.from);
        if (FAILED(hr)) {
            if (!*cancelled)
                report(hr, request.from);
            return;
        }
        DBCOUNTITEM row = request.from;
        do {
            hr = finder.Step(&row);
            // Tested after the step, so a cancel made during it drops even a row just found.
            if (*cancelled)
                return;
            report(hr, row);
        } while (hr == DB_S_STOPLIMITREACHED);
    });
}
