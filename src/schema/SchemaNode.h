#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "schema/PropertyItemArray.h"

// A schema object hung on a tree item: its name and the property rows that show its facts. The rows
// point into the node's own members, so a node is never copied or moved.
class CSchemaNode {
public:
    virtual ~CSchemaNode();

    CSchemaNode(const CSchemaNode&) = delete;
    CSchemaNode& operator=(const CSchemaNode&) = delete;

    // The object's name as the provider reports it; owned by the node.
    const std::u16string& GetName() const { return m_strName; }
    // The node's property rows, owned by the node.
    CPropertyItemArray& GetProperties() { return m_properties; }
    const CPropertyItemArray& GetProperties() const { return m_properties; }
    // 1 in a table node, 0 in every other node.
    LONG GetTableFlag() const { return m_nTable; }
    bool IsTable() const { return m_nTable != 0; }

protected:
    // Copies the name and appends the "Name" row.
    explicit CSchemaNode(std::u16string_view name);

    // Appends a row of kind Item showing *value (a member of this node). A row that cannot be created
    // is left out.
    template <class Item, class Value>
    void AddProperty(std::u16string_view label, const Value* value)
    {
        try {
            m_properties.Add(std::make_unique<Item>(label, value));
        } catch (const std::bad_alloc&) {
        }
    }

    void SetTableFlag(LONG table) { m_nTable = table; }

private:
    std::u16string m_strName;
    CPropertyItemArray m_properties;
    LONG m_nTable;
};
