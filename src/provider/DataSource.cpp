/*
 * Takes settings for a database file, opens it and makes sessions on the open connection.
 * SetProperties stores the file name and password while no database is open, Initialize uses them
 * to open the file as a plain or an encrypted database, and CreateSession passes the resulting
 * m_db on. That pointer is the state the three share: while it is null, properties can be set and
 * sessions are refused, and once it is set the reverse holds. The password sits in a buffer that
 * Initialize clears after its attempt to open.
 */
#include "provider/DataSource.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/kernel/Utf8Codec.h"
#include "provider/Engine.h"
#include "provider/Session.h"

namespace {

enum class Property { Unknown, FileName, Password, Encrypted };

// The set and the id must both match, so a known id under the wrong set is Unknown.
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
    // The first failing test gives the status: an unknown property with a bad option value is
    // reported as not supported.
    if (property == Property::Unknown)
        return DBPROPSTATUS_NOTSUPPORTED;
    if (prop.dwOptions != DBPROPOPTIONS_REQUIRED && prop.dwOptions != DBPROPOPTIONS_OPTIONAL)
        return DBPROPSTATUS_BADOPTION;
    if (initialized)
        return DBPROPSTATUS_NOTSETTABLE;
    const VARTYPE vt = prop.vValue.vt;
    if (vt == VT_EMPTY)
        return DBPROPSTATUS_OK;
    // A VT_BOOL must hold exactly -1 (VARIANT_TRUE) or 0 (VARIANT_FALSE); a value of 1 is refused.
    if (property == Property::Encrypted)
        return vt == VT_BOOL && (prop.vValue.boolVal == VARIANT_TRUE || prop.vValue.boolVal == VARIANT_FALSE)
            ? DBPROPSTATUS_OK
            : DBPROPSTATUS_BADVALUE;
    return vt == VT_BSTR ? DBPROPSTATUS_OK : DBPROPSTATUS_BADVALUE;
}

} // namespace

bool DataSource::Secret::Assign(const OLECHAR* text, std::size_t length)
{
    // The old password goes first, so a failed Assign leaves the secret empty. A null text is fine
    // with length 0, as it is not read.
    Release();
    if (length == 0)
        return true;
    // Three bytes per code unit at most: a surrogate pair (two units) takes four.
    if (length > SIZE_MAX / 3)
        return false;
    const std::size_t capacity = length * 3;
    m_bytes.reset(new (std::nothrow) unsigned char[capacity]);
    if (!m_bytes)
        return false;
    m_capacity = capacity;
    unsigned char* out = m_bytes.get();
    std::size_t n = 0;
    const char16_t* end = text + length;
    for (const char16_t* p = text; p < end;) {
        const TextChar c = ReadUtf16Char(p, end);
        p += c.length;
        n += WriteUtf8Char(c.valid ? c.code : 0xFFFD, out + n);
    }
    m_length = n;
    return true;
}

void DataSource::Secret::Wipe()
{
    // Clears the whole capacity, not just m_length bytes, because wiped() checks all of it. Unlike
    // a plain memset, explicit_bzero is not optimised away before the memory is freed.
    if (m_bytes)
        explicit_bzero(m_bytes.get(), m_capacity);
    m_length = 0;
}

void DataSource::Secret::Release()
{
    Wipe();
    m_bytes.reset();
    // Must go to 0 together with the buffer, since Wipe and wiped() use it as the size of m_bytes.
    m_capacity = 0;
}

bool DataSource::Secret::wiped() const
{
    for (std::size_t i = 0; i < m_capacity; ++i)
        if (m_bytes[i] != 0)
            return false;
    return m_length == 0;
}

HRESULT DataSource::Create(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    return HandOut(new (std::nothrow) DataSource, riid, ppv);
}

HRESULT DataSource::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Each base interface brings its own IUnknown, so IUnknown is answered through one fixed base:
    // COM requires the same pointer every time.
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

HRESULT DataSource::Initialize()
{
    if (m_db)
        return DB_E_ALREADYINITIALIZED;
    // An encrypted file is known by its content, not by the encrypted flag: a plain file needs no
    // password and ignores one, and any other file can only be an encrypted one when a password came.
    // A file that keeps a plain header in clear is tried as a plain one first.
    HRESULT hr = E_FAIL;
    try {
        const SqliteEngine* engine = PlainEngine();
        const bool mayBeEncrypted = engine && Database::MayBeEncrypted(*engine, m_fileName, !m_password.empty());
        // Without a password the plain open is always tried. With one, it is skipped when the file
        // may be encrypted and does not look plain.
        if (engine && (m_password.empty() || !mayBeEncrypted || Database::IsPlainFile(*engine, m_fileName)))
            hr = Database::Open(*engine, m_fileName, &m_db);
        // Running out of memory says nothing about the file, so it does not lead to a second
        // attempt. mayBeEncrypted is false without an engine, so the dereference below is covered.
        if (FAILED(hr) && hr != E_OUTOFMEMORY && mayBeEncrypted)
            hr = m_password.empty()
                ? DB_SEC_E_AUTH_FAILED
                : Database::OpenEncrypted(*engine, m_fileName, m_password.data(), m_password.size(), &m_db);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    // Reached after an exception too. To retry after a failure with an encrypted file, the caller
    // must set the password again.
    m_password.Wipe();
    return hr;
}

HRESULT DataSource::SetProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[])
{
    if (cPropertySets > 0 && !rgPropertySets)
        return E_INVALIDARG;
    // All arrays are checked before the first dwStatus is written, so E_INVALIDARG leaves the
    // caller's structures untouched.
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
                // Anything not marked optional counts as required, including a dwOptions value
                // that Check refused.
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

    // The second pass relies on the statuses of the first: DBPROPSTATUS_OK means the variant is
    // empty or has the type its property needs, so the union member read below is the right one.
    for (ULONG s = 0; s < cPropertySets; ++s) {
        const DBPROPSET& set = rgPropertySets[s];
        for (ULONG p = 0; p < set.cProperties; ++p) {
            const DBPROP& prop = set.rgProperties[p];
            if (prop.dwStatus != DBPROPSTATUS_OK)
                continue;
            // VT_EMPTY restores the default: no file name, no password, flag off.
            const bool isEmpty = prop.vValue.vt == VT_EMPTY;
            const BSTR text = isEmpty ? nullptr : prop.vValue.bstrVal;
            switch (Identify(set.guidPropertySet, prop.dwPropertyID)) {
            case Property::FileName:
                try {
                    // The length comes from the BSTR itself, so an embedded null character does
                    // not cut the name short.
                    m_fileName = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
                break;
            case Property::Password:
                if (!m_password.Assign(text, text ? SysStringLen(text) : 0))
                    return E_OUTOFMEMORY;
                break;
            case Property::Encrypted: m_encrypted = !isEmpty && prop.vValue.boolVal == VARIANT_TRUE; break;
            case Property::Unknown: break;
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
