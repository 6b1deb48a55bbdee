#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"
#include "platform/oledb/OwnedResults.h"
#include "provider/Provider.h"

// Small helpers shared by the tests of the provider's data source, session and schema objects.

// A BSTR that is freed when it goes.
class Bstr {
public:
    explicit Bstr(const std::u16string& text) : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

inline std::u16string U16(const std::string& utf8)
{
    return Utf8ToUtf16(utf8);
}

// A new data source of the real provider, not yet configured.
inline HRESULT CreateDataSource(ComPtr<IDBInitialize>& source)
{
    RegisterProvider();
    return CoCreateInstance(CLSID_QuilloryProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDBInitialize, source.OutVoid());
}

// Sets property 59 to fileName (UTF-8) as a required property; returns the result of SetProperties.
inline HRESULT SetFileName(IDBInitialize* source, const std::string& fileName)
{
    ComPtr<IDBProperties> properties;
    HRESULT hr = source->QueryInterface(IID_IDBProperties, properties.OutVoid());
    if (FAILED(hr))
        return hr;
    Bstr name(FileNameToUtf16(fileName));
    DBPROP prop{};
    prop.dwPropertyID = DBPROP_INIT_DATASOURCE;
    prop.dwOptions = DBPROPOPTIONS_REQUIRED;
    prop.vValue.vt = VT_BSTR;
    prop.vValue.bstrVal = name.get();
    DBPROPSET set{&prop, 1, DBPROPSET_DBINIT};
    return properties->SetProperties(1, &set);
}

// Creates, configures and initialises a data source on the file; returns Initialize's result.
inline HRESULT OpenDataSource(const std::string& fileName, ComPtr<IDBInitialize>& source)
{
    HRESULT hr = CreateDataSource(source);
    if (SUCCEEDED(hr))
        hr = SetFileName(source.Get(), fileName);
    if (SUCCEEDED(hr))
        hr = source->Initialize();
    return hr;
}

// Opens the file and a session on it; the session's IOpenRowset lands in session.
inline HRESULT OpenSession(const std::string& fileName, ComPtr<IOpenRowset>& session)
{
    ComPtr<IDBInitialize> source;
    HRESULT hr = OpenDataSource(fileName, source);
    if (FAILED(hr))
        return hr;
    ComPtr<IDBCreateSession> create;
    hr = source->QueryInterface(IID_IDBCreateSession, create.OutVoid());
    if (FAILED(hr))
        return hr;
    return create->CreateSession(nullptr, IID_IOpenRowset, session.OutUnknown());
}

// A client-owned binding of one column: its value, length and status parts at the offsets given.
inline DBBINDING Binding(DBORDINAL ordinal, DBTYPE type, DBLENGTH cbMaxLen, DBBYTEOFFSET value, DBBYTEOFFSET length,
                         DBBYTEOFFSET status, DBPART parts = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS)
{
    DBBINDING b{};
    b.iOrdinal = ordinal;
    b.obValue = value;
    b.obLength = length;
    b.obStatus = status;
    b.dwPart = parts;
    b.dwMemOwner = DBMEMOWNER_CLIENTOWNED;
    b.eParamIO = DBPARAMIO_NOTPARAM;
    b.cbMaxLen = cbMaxLen;
    b.wType = type;
    return b;
}

// The next row of the rowset after skipping skip; 0 at the end or on failure, with the result in *hr.
inline HROW NextRow(IRowset* rowset, DBROWOFFSET skip, HRESULT* hr = nullptr)
{
    HROW row = 0;
    HROW* rows = &row;
    DBCOUNTITEM obtained = 0;
    const HRESULT result = rowset->GetNextRows(DB_NULL_HCHAPTER, skip, 1, &obtained, &rows);
    if (hr)
        *hr = result;
    return result == S_OK && obtained == 1 ? row : 0;
}

// Gives the row back to the rowset; a failure fails the test.
inline void ReleaseRow(IRowset* rowset, HROW row)
{
    EXPECT_EQ(rowset->ReleaseRows(1, &row, nullptr, nullptr, nullptr), S_OK);
}

// A table id of kind DBKIND_NAME; the id points into name, which must outlive it.
inline DBID NameId(std::u16string& name)
{
    DBID id{};
    id.eKind = DBKIND_NAME;
    id.uName.pwszName = name.data();
    return id;
}

// Asks the session for the table's definition and frees it again; returns the result.
inline HRESULT TryTableDefinition(IUnknown* session, std::u16string name)
{
    ComPtr<ITableCreation> creation;
    HRESULT hr = session->QueryInterface(IID_ITableCreation, creation.OutVoid());
    if (FAILED(hr))
        return hr;
    DBID id = NameId(name);
    OwnedTableDefinition definition;
    hr = definition.Get(creation.Get(), &id);
    return hr;
}

// Names whose bytes are not UTF-8, beside their twin that really holds U+FFFD: turning what is not
// UTF-8 into U+FFFD reads every one of them as "n" U+FFFD. Each is shown with its bytes kept, one
// U+DC80 + (byte - 0x80) a byte.
struct NameBytesCase {
    const char* what;
    std::string stored;   // the bytes in the file
    std::u16string shown; // what a consumer gets
};

inline const std::vector<NameBytesCase>& NameBytesCases()
{
    static const std::vector<NameBytesCase> cases = {
        {"real U+FFFD", "n\xEF\xBF\xBD", u"n\uFFFD"},
        {"lone 0xFF", "n\xFF", u"n\xDCFF"},
        {"cut sequence", "n\xE2\x82", u"n\xDCE2\xDC82"},
        {"overlong form", "n\xC0\xAF", u"n\xDCC0\xDCAF"},
        {"surrogate in UTF-8", "n\xED\xB3\xBF", u"n\xDCED\xDCB3\xDCBF"},
    };
    return cases;
}

// Names no stored name reads as, each beside the table it would reach if its units were taken for
// bytes one by one: a lone surrogate that stands for no byte (it would become U+FFFD's bytes), and
// byte units that together are the valid UTF-8 of "né".
inline const std::vector<std::u16string>& NamesOfNothing()
{
    static const std::vector<std::u16string> names = {u"n\xD800", u"n\xDCC3\xDCA9"};
    return names;
}

inline std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// One table per case, named as the case, with a text column of that name holding "row " and the
// case's place, a primary key "pk" + name, a foreign key "fk" + name to itself and an index "ix" +
// name; the table "né"; and the table "every" with one column per case, named as the case, holding
// its place.
inline std::string NameBytesSchema()
{
    std::string sql = "CREATE TABLE \"n\xC3\xA9\"(a); INSERT INTO \"n\xC3\xA9\" VALUES ('n\xC3\xA9 row');";
    std::string everyColumns, everyValues;
    for (std::size_t i = 0; i < NameBytesCases().size(); ++i) {
        const std::string q = QuotedName(NameBytesCases()[i].stored);
        const std::string n = NameBytesCases()[i].stored;
        sql += "CREATE TABLE " + q + "(" + q + " TEXT, id INTEGER CONSTRAINT " + QuotedName("pk" + n) +
            " PRIMARY KEY, CONSTRAINT " + QuotedName("fk" + n) + " FOREIGN KEY(id) REFERENCES " + q + "(id));" +
            "CREATE INDEX " + QuotedName("ix" + n) + " ON " + q + "(" + q + ");" + "INSERT INTO " + q +
            " VALUES ('row " + std::to_string(i) + "', " + std::to_string(i) + ");";
        everyColumns += (i ? ", " : "") + q;
        everyValues += (i ? ", " : "") + std::to_string(i);
    }
    return sql + "CREATE TABLE every(" + everyColumns + "); INSERT INTO every VALUES (" + everyValues + ");";
}
