#include "db/DeclaredTypes.h"

#include <new>

#include "platform/com/ComPtr.h"
#include "platform/oledb/OwnedResults.h"

HRESULT ReadDeclaredTypes(IOpenRowset** session, const std::u16string& tableName, std::vector<CDeclaredColumn>& columns)
{
    columns.clear();
    if (!session || !*session)
        return E_UNEXPECTED;
    ComPtr<ITableCreation> tableCreation;
    HRESULT hr = (*session)->QueryInterface(IID_ITableCreation, tableCreation.OutVoid());
    if (FAILED(hr))
        return hr;
    std::u16string name = tableName;
    DBID tableId = {};
    tableId.eKind = DBKIND_NAME;
    tableId.uName.pwszName = name.data();
    OwnedTableDefinition definition;
    hr = definition.Get(tableCreation.Get(), &tableId);
    if (FAILED(hr))
        return hr;
    try {
        columns.reserve(definition.columnCount);
        for (DBORDINAL i = 0; i < definition.columnCount; ++i) {
            const DBCOLUMNDESC& desc = definition.columns[i];
            CDeclaredColumn column;
            if (desc.dbcid.uName.pwszName)
                column.name = desc.dbcid.uName.pwszName;
            if (desc.pwszTypeName)
                column.type = desc.pwszTypeName;
            columns.push_back(std::move(column));
        }
    } catch (const std::bad_alloc&) {
        columns.clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
