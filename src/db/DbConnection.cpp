#include "db/DbConnection.h"

#include "db/PropSetBuilder.h"

CDbConnection::~CDbConnection()
{
    if (m_pSession) {
        IOpenRowset* session = m_pSession;
        m_pSession = nullptr;
        session->Release();
    }
    if (m_pDataSource) {
        IDBInitialize* dataSource = m_pDataSource;
        m_pDataSource = nullptr;
        dataSource->Release();
    }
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

    HRESULT hr = S_OK;
    if (m_pDataSource) {
        IDBInitialize* old = m_pDataSource;
        m_pDataSource = nullptr;
        old->Release();
    }
    hr = CoCreateInstance(CLSID_QuilloryProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDBInitialize,
                          reinterpret_cast<void**>(&m_pDataSource));
    if (SUCCEEDED(hr)) {
        IDBProperties* properties = nullptr;
        hr = m_pDataSource->QueryInterface(IID_IDBProperties, reinterpret_cast<void**>(&properties));
        if (FAILED(hr)) {
            if (properties)
                properties->Release();
        } else {
            hr = properties->SetProperties(setCount, sets);
            properties->Release();
            if (SUCCEEDED(hr))
                hr = m_pDataSource->Initialize();
        }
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
    if (!m_pDataSource)
        return E_UNEXPECTED;
    IDBCreateSession* createSession = nullptr;
    HRESULT hr = m_pDataSource->QueryInterface(IID_IDBCreateSession, reinterpret_cast<void**>(&createSession));
    if (FAILED(hr)) {
        if (createSession)
            createSession->Release();
        return hr;
    }
    IUnknown* session = nullptr;
    hr = createSession->CreateSession(nullptr, IID_IOpenRowset, &session);
    createSession->Release();
    if (SUCCEEDED(hr)) {
        if (m_pSession)
            m_pSession->Release();
        m_pSession = static_cast<IOpenRowset*>(session);
    } else if (session) {
        session->Release();
    }
    return hr;
}
