#include "provider/DataSource.h"

#include <cstring>
#include <new>
#include <vector>

#include "provider/Engine.h"
#include "provider/Session.h"

namespace {

enum class Property { Unknown, FileName, Password, Encrypted };

Property Identify(const GUID& set, DBPROPID id)
{
    if (set == DBPROPSET_DBINIT && id == DBPROP_INIT_DATASOURCE)
        return Property::FileName;
    if (set == DBPROPSET_PROVIDERINIT && id == DBPROP_PROVIDER_PASSWORD)
        return Property::Password;
    if (set == DBPROPSET_PROVIDERINIT && id == DBPROP_PROVIDER_ENCRYPT)
        return Property::Encrypted;
    return Property::Unknown;
}

// The status a property gets before anything is set. VT_EMPTY asks for the default value.
DBPROPSTATUS Check(Property property, const DBPROP& prop, bool initialized)
{
    if (property == Property::Unknown)
        return DBPROPSTATUS_NOTSUPPORTED;
    if (prop.dwOptions != DBPROPOPTIONS_REQUIRED && prop.dwOptions != DBPROPOPTIONS_OPTIONAL)
        return DBPROPSTATUS_BADOPTION;
    if (initialized)
        return DBPROPSTATUS_NOTSETTABLE;
    const VARTYPE vt = prop.vValue.vt;
    if (vt == VT_EMPTY)
        return DBPROPSTATUS_OK;
    if (property == Property::Encrypted)
        return vt == VT_BOOL && (prop.vValue.boolVal == VARIANT_TRUE || prop.vValue.boolVal == VARIANT_FALSE)
                   ? DBPROPSTATUS_OK
                   : DBPROPSTATUS_BADVALUE;
    return vt == VT_BSTR ? DBPROPSTATUS_OK : DBPROPSTATUS_BADVALUE;
}

} // namespace

bool DataSource::Secret::Assign(const OLECHAR* text, std::size_t length)
{
    Wipe();
    if (length == 0)
        return true;
    m_text.reset(new (std::nothrow) OLECHAR[length]);
    if (!m_text)
        return false;
    std::memcpy(m_text.get(), text, length * sizeof(OLECHAR));
    m_length = length;
    return true;
}

void DataSource::Secret::Wipe()
{
    if (m_text)
        explicit_bzero(m_text.get(), m_length * sizeof(OLECHAR));
    m_text.reset();
    m_length = 0;
}

HRESULT DataSource::Create(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    auto* source = new (std::nothrow) DataSource;
    if (!source)
        return E_OUTOFMEMORY;
    const HRESULT hr = source->QueryInterface(riid, ppv);
    source->Release();
    return hr;
}

HRESULT DataSource::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDBInitialize)
        *ppv = static_cast<IDBInitialize*>(this);
    else if (riid == IID_IDBProperties)
        *ppv = static_cast<IDBProperties*>(this);
    else if (riid == IID_IDBCreateSession)
        *ppv = static_cast<IDBCreateSession*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG DataSource::AddRef()
{
    return ++m_refs;
}

ULONG DataSource::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT DataSource::Initialize()
{
    if (m_db)
        return DB_E_ALREADYINITIALIZED;
    // Only the plain engine is there: a password is not needed for a plain file, and the
    // encrypted flag changes nothing, because an encrypted file would be known by its content.
    const SqliteEngine* engine = PlainEngine();
    HRESULT hr = E_FAIL;
    try {
        if (engine)
            hr = Database::Open(*engine, m_fileName, &m_db);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    m_password.Wipe();
    m_hasPassword = false;
    return hr;
}

HRESULT DataSource::SetProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[])
{
    if (cPropertySets > 0 && !rgPropertySets)
        return E_INVALIDARG;
    for (ULONG s = 0; s < cPropertySets; ++s)
        if (rgPropertySets[s].cProperties > 0 && !rgPropertySets[s].rgProperties)
            return E_INVALIDARG;

    const bool initialized = m_db != nullptr;
    bool requiredFailed = false, optionalFailed = false;
    for (ULONG s = 0; s < cPropertySets; ++s) {
        DBPROPSET& set = rgPropertySets[s];
        for (ULONG p = 0; p < set.cProperties; ++p) {
            DBPROP& prop = set.rgProperties[p];
            prop.dwStatus = Check(Identify(set.guidPropertySet, prop.dwPropertyID), prop, initialized);
            if (prop.dwStatus != DBPROPSTATUS_OK) {
                if (prop.dwOptions == DBPROPOPTIONS_OPTIONAL)
                    optionalFailed = true;
                else
                    requiredFailed = true;
            }
        }
    }
    // A required property that cannot be set leaves every property as it was.
    if (requiredFailed)
        return DB_E_ERRORSOCCURRED;

    for (ULONG s = 0; s < cPropertySets; ++s) {
        const DBPROPSET& set = rgPropertySets[s];
        for (ULONG p = 0; p < set.cProperties; ++p) {
            const DBPROP& prop = set.rgProperties[p];
            if (prop.dwStatus != DBPROPSTATUS_OK)
                continue;
            const bool isEmpty = prop.vValue.vt == VT_EMPTY;
            const BSTR text = isEmpty ? nullptr : prop.vValue.bstrVal;
            switch (Identify(set.guidPropertySet, prop.dwPropertyID)) {
            case Property::FileName:
                try {
                    m_fileName = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
                break;
            case Property::Password:
                if (!m_password.Assign(text, text ? SysStringLen(text) : 0))
                    return E_OUTOFMEMORY;
                m_hasPassword = !m_password.empty();
                break;
            case Property::Encrypted:
                m_encrypted = !isEmpty && prop.vValue.boolVal == VARIANT_TRUE;
                break;
            case Property::Unknown:
                break;
            }
        }
    }
    return optionalFailed ? DB_S_ERRORSOCCURRED : S_OK;
}

HRESULT DataSource::CreateSession(IUnknown* outer, REFIID riid, IUnknown** ppSession)
{
    if (!ppSession)
        return E_INVALIDARG;
    *ppSession = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!m_db)
        return E_UNEXPECTED;
    return Session::Create(m_db, riid, ppSession);
}
