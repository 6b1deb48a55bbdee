/*
 * Releases, or hands on to a caller, the task-allocator memory in which OLE DB calls return column
 * information and table definitions. Nested data goes from the inside out: values before their
 * property array, property arrays before the array of sets. Free and Detach take the pointers out
 * of the members as they go, so the destructor's Free finds nulls and releases nothing twice.
 */
#include "platform/oledb/OwnedResults.h"

#include <utility>

#include "platform/com/Com.h"
#include "platform/com/Variant.h"

void ClearPropertySet(DBPROPSET& set)
{
    // A value may own a string or an interface pointer, which freeing the array alone would leak.
    for (ULONG p = 0; set.rgProperties && p < set.cProperties; ++p)
        VariantClear(&set.rgProperties[p].vValue);
    CoTaskMemFree(set.rgProperties);
    set.rgProperties = nullptr;
    set.cProperties = 0;
}

void FreePropertySets(ULONG count, DBPROPSET* sets)
{
    for (ULONG s = 0; sets && s < count; ++s)
        ClearPropertySet(sets[s]);
    CoTaskMemFree(sets);
}

void OwnedColumnInfo::Free()
{
    CoTaskMemFree(std::exchange(columns, nullptr));
    CoTaskMemFree(std::exchange(names, nullptr));
    count = 0;
}

void OwnedColumnInfo::Detach(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo, OLECHAR** ppStringsBuffer)
{
    *pcColumns = std::exchange(count, 0);
    *prgInfo = std::exchange(columns, nullptr);
    *ppStringsBuffer = std::exchange(names, nullptr);
}

HRESULT OwnedTableDefinition::Get(ITableCreation* creation, DBID* table)
{
    return creation->GetTableDefinition(table, &columnCount, &columns, &setCount, &sets, &constraintCount, &constraints,
                                        &strings);
}

void OwnedTableDefinition::Free()
{
    // The columns' property sets can be reached only through the column array, so they go before
    // it.
    for (DBORDINAL i = 0; columns && i < columnCount; ++i)
        FreePropertySets(columns[i].cPropertySets, columns[i].rgPropertySets);
    CoTaskMemFree(std::exchange(columns, nullptr));
    columnCount = 0;
    FreePropertySets(std::exchange(setCount, 0), std::exchange(sets, nullptr));
    for (ULONG i = 0; constraints && i < constraintCount; ++i) {
        CoTaskMemFree(constraints[i].pConstraintID);
        CoTaskMemFree(constraints[i].rgColumnList);
        CoTaskMemFree(constraints[i].pReferencedTableID);
        CoTaskMemFree(constraints[i].rgForeignKeyColumnList);
    }
    CoTaskMemFree(std::exchange(constraints, nullptr));
    constraintCount = 0;
    CoTaskMemFree(std::exchange(strings, nullptr));
}

void OwnedTableDefinition::Detach(DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[], ULONG* pcPropertySets,
                                  DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                                  DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer)
{
    if (pcColumnDescs && prgColumnDescs) {
        *pcColumnDescs = std::exchange(columnCount, 0);
        *prgColumnDescs = std::exchange(columns, nullptr);
    }
    if (pcPropertySets && prgPropertySets) {
        *pcPropertySets = std::exchange(setCount, 0);
        *prgPropertySets = std::exchange(sets, nullptr);
    }
    if (pcConstraintDescs && prgConstraintDescs) {
        *pcConstraintDescs = std::exchange(constraintCount, 0);
        *prgConstraintDescs = std::exchange(constraints, nullptr);
    }
    if (ppwszStringBuffer)
        *ppwszStringBuffer = std::exchange(strings, nullptr);
    // Parts not asked for are still in the members and go here: with a null pcPropertySets the
    // table's sets are freed, while columns already handed out are null and skipped.
    Free();
}
