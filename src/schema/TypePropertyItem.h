#pragma once

#include "platform/oledb/OleDbTypes.h"
#include "schema/PropertyItem.h"

// An OLE DB type number written as its DBTYPE_ name; a number without a name has no text.
class CTypePropertyItem : public CPropertyItem {
public:
    // value: not owned; it belongs to the node that owns the item and outlives it.
    CTypePropertyItem(std::u16string_view name, const DBTYPE* value);

    std::u16string GetValueText() const override;

private:
    const DBTYPE* m_pwValue;
};
