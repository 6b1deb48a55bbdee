#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// A growable array of schema nodes that owns them: the children of a table, index or foreign-key
// node. Nodes are appended only and destroyed first to last.
template <class Node>
class CNodeArray {
public:
    // reserved: room made at construction, in nodes.
    explicit CNodeArray(std::size_t reserved = 0) { Reserve(reserved); }
    ~CNodeArray() { Clear(); }

    CNodeArray(const CNodeArray&) = delete;
    CNodeArray& operator=(const CNodeArray&) = delete;

    // Makes room for count nodes in all; without memory the array simply grows later.
    void Reserve(std::size_t count)
    {
        try {
            m_nodes.reserve(count);
        } catch (const std::bad_alloc&) {
        }
    }

    // Appends a node and takes it over. Returns the node, owned by the array, or null when the node
    // was null or could not be held (then it is destroyed and the array is unchanged).
    Node* Add(std::unique_ptr<Node> node)
    {
        if (!node)
            return nullptr;
        try {
            m_nodes.push_back(std::move(node));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return m_nodes.back().get();
    }

    // Makes a node from args and appends it. Returns the node, owned by the array, or null when
    // memory ran out (the array is then unchanged).
    template <class... Args>
    Node* Emplace(Args&&... args)
    {
        try {
            return Add(std::make_unique<Node>(std::forward<Args>(args)...));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // Number of nodes.
    std::size_t GetCount() const { return m_nodes.size(); }
    bool IsEmpty() const { return m_nodes.empty(); }
    // The node at index (from 0, below GetCount()); owned by the array.
    Node* GetAt(std::size_t index) const { return m_nodes[index].get(); }

    // Destroys every node, first to last, and empties the array.
    void Clear()
    {
        for (auto& node : m_nodes)
            node.reset();
        m_nodes.clear();
    }

private:
    std::vector<std::unique_ptr<Node>> m_nodes;
};
