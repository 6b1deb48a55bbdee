#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/oledb/OleDb.h"
#include "provider/ComObject.h"
#include "provider/Database.h"

// The provider's data source object: configured through IDBProperties (the file name, the
// password and the encryption flag), then initialised, which opens the file read-only; sessions are
// created on it afterwards.
class DataSource final : public ComObject<IDBInitialize, IDBProperties, IDBCreateSession> {
public:
    // The class table's creation function: *ppv receives an owned reference to interface riid of a
    // new, uninitialised data source.
    static HRESULT Create(REFIID riid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // IDBInitialize: opens the file named by property 59. A file that starts as a plain database file
    // opens as one, and a password is not needed for it; any other file opens only with a password
    // (property 113, not empty), through the provider's decrypting layer, and only when that password
    // (or raw key) is its own: DB_SEC_E_WRONGKEY otherwise, and DB_SEC_E_AUTH_FAILED without one. A file
    // that keeps a plain header in clear opens as a plain one or else as an encrypted one. The encrypted
    // flag (property 114) changes nothing. DB_E_ALREADYINITIALIZED the second time; a negative result
    // when the file cannot be opened as a database. The password is wiped from memory once this
    // returns, whatever the outcome; the keys found with it stay until the connection goes.
    HRESULT Initialize() override;

    // IDBProperties: DBPROPSET_DBINIT 59 (VT_BSTR file name) and DBPROPSET_PROVIDERINIT 113 (VT_BSTR
    // password) and 114 (VT_BOOL encrypted). A property that is unknown, wrongly typed or no longer
    // settable gets its dwStatus; when such a property is required nothing is set and the result is
    // DB_E_ERRORSOCCURRED, when only optional ones fail the rest are set and the result is
    // DB_S_ERRORSOCCURRED.
    HRESULT SetProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[]) override;

    // IDBCreateSession: E_UNEXPECTED before Initialize.
    HRESULT CreateSession(IUnknown* outer, REFIID riid, IUnknown** ppSession) override;

private:
    friend struct DataSourceProbe; // tests look at the wiped password through it

    // A password held as UTF-8 bytes in memory of its own, overwritten when it is wiped and again
    // before it is let go, so that it lingers nowhere (a std::string would leave copies behind when it
    // grows). Wiping keeps the zeroed memory until the next Assign or the end, so that a test can look.
    class Secret {
    public:
        Secret() = default;
        ~Secret() { Release(); }
        Secret(const Secret&) = delete;
        Secret& operator=(const Secret&) = delete;
        // Replaces the held bytes by the UTF-8 form of length UTF-16 code units at text (a lone
        // surrogate becomes U+FFFD, as everywhere in the program); false when out of memory.
        bool Assign(const OLECHAR* text, std::size_t length);
        void Wipe();
        bool empty() const { return m_length == 0; }
        // Whether the memory holds nothing but zero bytes; true when no password was ever held.
        // The held bytes, owned by the secret; valid until the next Assign, Wipe or the end.
        const unsigned char* data() const { return m_bytes.get(); }
        std::size_t size() const { return m_length; }
        bool wiped() const;

    private:
        void Release();

        std::unique_ptr<unsigned char[]> m_bytes;
        std::size_t m_capacity = 0; // bytes at m_bytes
        std::size_t m_length = 0;   // bytes of the password, at most m_capacity
    };

    DataSource() = default;
    ~DataSource() override = default;

    std::u16string m_fileName; // property 59
    Secret m_password;         // property 113; empty means no password; wiped by Initialize
    bool m_encrypted = false;  // property 114: accepted; an encrypted file is known by its content
    DatabasePtr m_db;          // set once Initialize succeeded
};
