/*
 * Opens a database in two steps that must run in order: Open configures and initialises a data
 * source, then OpenSession creates a session on it and swaps that in for the old one. The file
 * name and its no-password flag exist twice, once for the last open attempt and once for the
 * session in use. GetFileForSecondConnection answers from the session's pair, so an Open without a
 * following OpenSession does not change its answer.
 */
#include "db/DbConnection.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/kernel/FileName.h"

#include "db/PropSetBuilder.h"

CDbConnection::~CDbConnection()
{
    // The session goes before its data source.
    ReplaceSession(nullptr);
}

void CDbConnection::ReplaceSession(IOpenRowset* session)
{
    // The member holds the new pointer before the old reference is released at scope end, so
    // readers going through GetSession's address don't find a released session there.
    ComPtr<IOpenRowset> old(std::exchange(m_pSession, session));
}

HRESULT CDbConnection::Open(const OLECHAR* fileName, const OLECHAR* password, BOOL encrypt)
{
    CPropSetBuilder setA(DBPROPSET_DBINIT);
    CPropSetBuilder setB(DBPROPSET_PROVIDERINIT);
    CPropSetBuilder sets[2] = {CPropSetBuilder(GUID_NULL), CPropSetBuilder(GUID_NULL)};

    setA.AddStringProperty(DBPROP_INIT_DATASOURCE, fileName);
    ULONG setCount = 1;
    if (password && password[0] != 0) {
        setB.AddStringProperty(DBPROP_PROVIDER_PASSWORD, password);
        if (encrypt)
            setB.AddBoolProperty(DBPROP_PROVIDER_ENCRYPT, TRUE);
        setCount = 2;
    }
    sets[0].CopyFrom(setA);
    sets[1].CopyFrom(setB);

    // The data source of the previous attempt goes first.
    HRESULT hr = CoCreateInstance(CLSID_QuilloryProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDBInitialize,
                                  m_dataSource.OutVoid());
    if (SUCCEEDED(hr)) {
        ComPtr<IDBProperties> properties;
        hr = m_dataSource->QueryInterface(IID_IDBProperties, properties.OutVoid());
        if (SUCCEEDED(hr))
            hr = properties->SetProperties(setCount, sets);
    }
    if (SUCCEEDED(hr))
        hr = m_dataSource->Initialize();
    // A setCount of 1 means no password was given. A null fileName leaves the flag false even when
    // Initialize succeeds.
    m_bOpenedPlain = SUCCEEDED(hr) && setCount == 1 && fileName;
    m_strOpenedFile.clear();
    if (m_bOpenedPlain) {
        // Made absolute now, so that a second connection opened later reaches the same file even if
        // the current folder has changed meanwhile.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(FileNameToBytes(fileName), error);
        // Failing to form the absolute path only rules out a second connection; hr still reports
        // the open as successful.
        m_bOpenedPlain = !error;
        if (m_bOpenedPlain)
            m_strOpenedFile = FileNameToUtf16(absolute.native());
    }

    sets[1].Clear();
    sets[0].Clear();
    setB.Clear();
    setA.Clear();
    return hr;
}

HRESULT CDbConnection::OpenSession()
{
    // Only called after a successful Open; without a data source there is nothing to open on.
    if (!m_dataSource)
        return E_UNEXPECTED;
    ComPtr<IDBCreateSession> createSession;
    HRESULT hr = m_dataSource->QueryInterface(IID_IDBCreateSession, createSession.OutVoid());
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> session;
    hr = createSession->CreateSession(nullptr, IID_IOpenRowset, session.Out());
    if (SUCCEEDED(hr)) {
        // The session arrives as IUnknown but was requested as IID_IOpenRowset, which makes the
        // downcast valid. Detach passes its reference on to the member.
        ReplaceSession(static_cast<IOpenRowset*>(session.Detach()));
        m_strSessionFile = m_strOpenedFile;
        m_bSessionPlain = m_bOpenedPlain;
    }
    return hr;
}

bool CDbConnection::GetFileForSecondConnection(std::u16string& fileName) const
{
    // On false, fileName is left untouched.
    if (!m_pSession || !m_bSessionPlain)
        return false;
    fileName = m_strSessionFile;
    return true;
}
