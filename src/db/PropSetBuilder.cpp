/*
 * Builds an OLE DB property set whose array grows by one entry for each property added. An entry
 * is filled in first and counted last, so cProperties covers only complete properties.
 */
#include "db/PropSetBuilder.h"

#include <cstring>

#include "platform/com/Com.h"
#include "platform/oledb/OwnedResults.h"

CPropSetBuilder::CPropSetBuilder(REFGUID guidSet)
{
    rgProperties = nullptr;
    cProperties = 0;
    guidPropertySet = guidSet;
}

CPropSetBuilder::~CPropSetBuilder()
{
    Clear();
}

DBPROP* CPropSetBuilder::GrowByOne(DBPROPID id)
{
    auto* grown = static_cast<DBPROP*>(CoTaskMemRealloc(rgProperties, (cProperties + 1) * sizeof(DBPROP)));
    if (!grown)
        return nullptr;
    // The block may have moved, so the pointer is stored at once, although the new entry is not
    // counted yet.
    rgProperties = grown;
    DBPROP& prop = rgProperties[cProperties];
    std::memset(&prop, 0, sizeof prop);
    prop.dwPropertyID = id;
    prop.dwOptions = DBPROPOPTIONS_REQUIRED;
    prop.colid = DB_NULLID;
    VariantInit(&prop.vValue);
    return &prop;
}

bool CPropSetBuilder::AddStringProperty(DBPROPID id, const OLECHAR* text)
{
    // Copied before the array grows, so a failure here leaves nothing to undo; null text also ends
    // in false.
    BSTR copy = SysAllocString(text);
    if (!copy)
        return false;
    DBPROP* prop = GrowByOne(id);
    if (!prop) {
        SysFreeString(copy);
        return false;
    }
    prop->vValue.vt = VT_BSTR;
    prop->vValue.bstrVal = copy;
    ++cProperties;
    return true;
}

bool CPropSetBuilder::AddBoolProperty(DBPROPID id, BOOL value)
{
    DBPROP* prop = GrowByOne(id);
    if (!prop)
        return false;
    prop->vValue.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a BOOL of 1 cannot be stored as it is.
    prop->vValue.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    ++cProperties;
    return true;
}

void CPropSetBuilder::Clear()
{
    ClearPropertySet(*this);
}
