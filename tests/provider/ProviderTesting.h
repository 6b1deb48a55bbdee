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

// Frees a table definition exactly as the ITableCreation contract tells its caller to.
inline void FreeTableDefinition(DBORDINAL columnCount, DBCOLUMNDESC* columns, ULONG setCount, DBPROPSET* sets,
                                ULONG constraintCount, DBCONSTRAINTDESC* constraints, OLECHAR* strings)
{
    const auto freeSets = [](ULONG count, DBPROPSET* array) {
        for (ULONG s = 0; array && s < count; ++s) {
            for (ULONG p = 0; p < array[s].cProperties; ++p)
                VariantClear(&array[s].rgProperties[p].vValue);
            CoTaskMemFree(array[s].rgProperties);
        }
        CoTaskMemFree(array);
    };
    for (DBORDINAL i = 0; columns && i < columnCount; ++i)
        freeSets(columns[i].cPropertySets, columns[i].rgPropertySets);
    CoTaskMemFree(columns);
    freeSets(setCount, sets);
    for (ULONG i = 0; constraints && i < constraintCount; ++i) {
        CoTaskMemFree(constraints[i].pConstraintID);
        CoTaskMemFree(constraints[i].rgColumnList);
        CoTaskMemFree(constraints[i].pReferencedTableID);
        CoTaskMemFree(constraints[i].rgForeignKeyColumnList);
    }
    CoTaskMemFree(constraints);
    CoTaskMemFree(strings);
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
    DBORDINAL columnCount = 0;
    DBCOLUMNDESC* columns = nullptr;
    ULONG setCount = 0;
    DBPROPSET* sets = nullptr;
    ULONG constraintCount = 0;
    DBCONSTRAINTDESC* constraints = nullptr;
    OLECHAR* strings = nullptr;
    hr = creation->GetTableDefinition(&id, &columnCount, &columns, &setCount, &sets, &constraintCount, &constraints,
                                      &strings);
    FreeTableDefinition(columnCount, columns, setCount, sets, constraintCount, constraints, strings);
    return hr;
}
