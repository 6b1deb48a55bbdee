#pragma once

#include <string>

#include "platform/com/ComPtr.h"
#include "platform/oledb/OleDb.h"

// The open database: the provider's initialised data source and the session the program reads
// through. Other parts never own the session; they keep GetSession(), the address of the session
// member, and read it at each use, so they always see the current database's session.
class CDbConnection {
public:
    CDbConnection() = default;
    // Releases the session, then the data source.
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // Creates, configures and initialises a data source for the file. password null or empty: no
    // password (and encrypt is not passed). Returns the result of the provider call that failed, or
    // of Initialize. The session of the previous database stays in place whatever happens.
    HRESULT Open(const OLECHAR* fileName, const OLECHAR* password, BOOL encrypt);
    // Creates a session on the data source of the last Open and, on success, replaces (and releases)
    // the session held before. On failure the old session stays.
    HRESULT OpenSession();
    // The address of the session member; the pointer there is null until a session opens and is
    // owned by the connection (readers add no reference).
    IOpenRowset** GetSession() { return &m_pSession; }
    // The file the session reads, so that a reader may open a second connection of its own on it
    // (to use on another thread). False when there is no session, or when it was opened with a
    // password: the password is not kept past the open.
    bool GetFileForSecondConnection(std::u16string& fileName) const;

private:
    // Puts session (an owned reference, or null) in place and releases the one held before.
    void ReplaceSession(IOpenRowset* session);

    ComPtr<IDBInitialize> m_dataSource; // the data source of the last open attempt
    // Owned, but a raw pointer: readers keep its address (GetSession) and read it at each use.
    IOpenRowset* m_pSession = nullptr;
    std::u16string m_strOpenedFile;  // the file of the last Open that succeeded without a password
    bool m_bOpenedPlain = false;     // the last Open succeeded without a password
    std::u16string m_strSessionFile; // the file m_pSession reads
    bool m_bSessionPlain = false;    // m_pSession was opened without a password
};
