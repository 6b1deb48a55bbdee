#include "db/DbConnection.h"

#include <utility>

#include "db/PropSetBuilder.h"

CDbConnection::~CDbConnection()
{
    // The session goes before its data source.
    ReplaceSession(nullptr);
}

void CDbConnection::ReplaceSession(IOpenRowset* session)
{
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
    if (SUCCEEDED(hr))
        ReplaceSession(static_cast<IOpenRowset*>(session.Detach()));
    return hr;
}
