#pragma once

#include <type_traits>

#include "platform/oledb/OleDbTypes.h"

// A property set that grows its own property array. It adds no members to DBPROPSET, so an array of
// builders can be handed to the provider as an array of DBPROPSET. Every property it adds is
// required and applies to every column (DB_NULLID). The builder owns its array and every string in
// it; both are freed by Clear() and by destruction.
class CPropSetBuilder : public DBPROPSET {
public:
    // An empty set (no array, no properties) of the given property-set GUID.
    explicit CPropSetBuilder(REFGUID guidSet);
    ~CPropSetBuilder();
    CPropSetBuilder(const CPropSetBuilder&) = delete;
    CPropSetBuilder& operator=(const CPropSetBuilder&) = delete;

    // Appends a VT_BSTR property holding a copy of text. False, with the set unchanged, when the
    // array cannot be grown or the string cannot be allocated.
    bool AddStringProperty(DBPROPID id, const OLECHAR* text);
    // Appends a VT_BOOL property: VARIANT_TRUE when value is non-zero, else VARIANT_FALSE. False,
    // with the set unchanged, when the array cannot be grown.
    bool AddBoolProperty(DBPROPID id, BOOL value);
    // Frees every value and the array; the set is empty afterwards (its GUID stays).
    void Clear();

private:
    // Grows the array by one entry and returns it, required and with DB_NULLID, not yet counted;
    // null when out of memory (the old array then stays as it was).
    DBPROP* GrowByOne(DBPROPID id);
};

static_assert(sizeof(CPropSetBuilder) == sizeof(DBPROPSET), "builders are passed as DBPROPSET arrays");
static_assert(std::is_standard_layout_v<CPropSetBuilder>);
