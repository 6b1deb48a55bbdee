#pragma once

#include <string>
#include <string_view>

// One row of the property list: a fixed label and a typed reference to the value it shows. The value
// lives in the schema node that owns the item; the item only reads it, each time its text is asked for.
class CPropertyItem {
public:
    // name: the row's label, copied.
    explicit CPropertyItem(std::u16string_view name);
    virtual ~CPropertyItem();

    CPropertyItem(const CPropertyItem&) = delete;
    CPropertyItem& operator=(const CPropertyItem&) = delete;

    // The value as it reads at this moment, as a new string owned by the caller.
    virtual std::u16string GetValueText() const = 0;

    // The row's label; owned by the item.
    const std::u16string& GetName() const { return m_strName; }

private:
    std::u16string m_strName;
};
