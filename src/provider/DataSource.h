#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/oledb/OleDb.h"
#include "provider/Database.h"

// The provider's data source object: configured through IDBProperties (the file name, the
// password and the encryption flag), then initialised, which opens the file read-only; sessions are
// created on it afterwards.
class DataSource final : public IDBInitialize, public IDBProperties, public IDBCreateSession {
public:
    // The class table's creation function: *ppv receives an owned reference to interface riid of a
    // new, uninitialised data source.
    static HRESULT Create(REFIID riid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDBInitialize: opens the file named by property 59. DB_E_ALREADYINITIALIZED the second time;
    // a negative result when the file cannot be opened as a database. The password is wiped from
    // memory once this returns, whatever the outcome.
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
    // A password held in memory of its own that is overwritten before it is let go, so that it
    // lingers nowhere (a std::u16string would leave copies behind when it grows).
    class Secret {
    public:
        Secret() = default;
        ~Secret() { Wipe(); }
        Secret(const Secret&) = delete;
        Secret& operator=(const Secret&) = delete;
        // Replaces the held text by a copy of length characters; false when out of memory.
        bool Assign(const OLECHAR* text, std::size_t length);
        void Wipe();
        bool empty() const { return m_length == 0; }

    private:
        std::unique_ptr<OLECHAR[]> m_text;
        std::size_t m_length = 0;
    };

    DataSource() = default;
    ~DataSource() = default;

    std::atomic<ULONG> m_refs{1};
    std::u16string m_fileName; // property 59
    Secret m_password;         // property 113; wiped by Initialize
    bool m_hasPassword = false;
    bool m_encrypted = false;  // property 114: accepted; an encrypted file is known by its content
    DatabasePtr m_db;          // set once Initialize succeeded
};
