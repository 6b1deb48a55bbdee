#include "db/DbConnection.h"

#include <utility>

#include "platform/kernel/FilePath.h"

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
    // Made absolute once, here: the provider opens the very file that a second connection opened
    // later reaches, even if the current folder changes meanwhile. A name that cannot be made
    // absolute goes as given, for the provider to refuse.
    std::u16string absolute;
    const bool named = fileName && AbsoluteFileName(fileName, &absolute);

    // Handed to the provider as they are: an array of builders is an array of DBPROPSET.
    CPropSetBuilder sets[2] = {CPropSetBuilder(DBPROPSET_DBINIT), CPropSetBuilder(DBPROPSET_PROVIDERINIT)};
    sets[0].AddStringProperty(DBPROP_INIT_DATASOURCE, named ? absolute.c_str() : fileName);
    ULONG setCount = 1;
    if (password && password[0] != 0) {
        sets[1].AddStringProperty(DBPROP_PROVIDER_PASSWORD, password);
        if (encrypt)
            sets[1].AddBoolProperty(DBPROP_PROVIDER_ENCRYPT, TRUE);
        setCount = 2;
    }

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
    m_bOpenedPlain = SUCCEEDED(hr) && setCount == 1 && named;
    m_strOpenedFile = m_bOpenedPlain ? absolute : std::u16string();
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
