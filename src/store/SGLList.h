#pragma once

#include "platform/core/Exception.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The program's list: a circular doubly-linked list with a cached cursor.
// Elements never move, so a pointer to one stays valid until Clear; walking
// the indexes up or down costs one step each.
template <typename T> struct TNode {
    T Data{};
    TNode *Next = nullptr;
    TNode *Prev = nullptr;
};

template <typename T> class SGLList {
public:
    SGLList() = default;
    ~SGLList() { Clear(); }
    SGLList(const SGLList &) = delete;
    SGLList &operator=(const SGLList &) = delete;

    void Clear()
    {
        for (TBlock &block : Blocks) {
            for (uint32_t i = 0; i < block.Used; ++i)
                block.Nodes[i].~TNode<T>();
            std::allocator<TNode<T>>().deallocate(block.Nodes, block.Size);
        }
        Blocks.clear();
        NodeCount = 0;
        CursorIndex = 0;
        Head = Tail = Cursor = nullptr;
    }

    void Add(const T &value) { Link(NewNode(value)); }
    void Add(T &&value) { Link(NewNode(std::move(value))); }

    // Index past the end appends value-initialised elements up to it.
    T &Get(uint32_t i)
    {
        if (i >= NodeCount) {
            if (static_cast<int32_t>(i) < 0)
                throw Exception(QStringLiteral("List index out of bounds (%1)").arg(static_cast<int32_t>(i)));
            do
                Link(NewNode());
            while (CursorIndex != i);
            return Cursor->Data;
        }
        if (i == CursorIndex)
            return Cursor->Data;
        if (i == CursorIndex + 1) {
            Cursor = Cursor->Next;
            ++CursorIndex;
            return Cursor->Data;
        }
        if (i + 1 == CursorIndex) {
            Cursor = Cursor->Prev;
            --CursorIndex;
            return Cursor->Data;
        }
        Cursor = Head;
        CursorIndex = 0;
        while (CursorIndex != i) {
            Cursor = Cursor->Next;
            ++CursorIndex;
        }
        return Cursor->Data;
    }

    // Removes one element; the others keep their addresses. The cursor moves
    // to the element that takes its place, or to the new last one.
    void Delete(uint32_t i)
    {
        if (i >= NodeCount)
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(static_cast<int32_t>(i)));
        Get(i);
        TNode<T> *node = Cursor;
        // The node stays in its block until Clear; only its data goes now.
        node->Data = T{};
        if (NodeCount == 1) {
            NodeCount = CursorIndex = 0;
            Head = Tail = Cursor = nullptr;
            return;
        }
        node->Prev->Next = node->Next;
        node->Next->Prev = node->Prev;
        if (node == Head)
            Head = node->Next;
        if (node == Tail) {
            Tail = node->Prev;
            Cursor = Tail;
            --CursorIndex;
        } else {
            Cursor = node->Next;
        }
        --NodeCount;
    }

    uint32_t Count() const { return NodeCount; }

    uint32_t NodeCount = 0;
    uint32_t CursorIndex = 0;
    TNode<T> *Head = nullptr;
    TNode<T> *Tail = nullptr;
    TNode<T> *Cursor = nullptr;

private:
    // Elements live in blocks that grow with the list: a list of 100,000
    // costs a few dozen allocations rather than one per element, and Clear
    // hands back a few large blocks rather than many small ones.
    struct TBlock {
        TNode<T> *Nodes;
        uint32_t Size;
        uint32_t Used;
    };
    static constexpr uint32_t FirstBlockSize = 8;
    static constexpr uint32_t LargestBlockSize = 4096;

    template <typename... Args> TNode<T> *NewNode(Args &&...args)
    {
        if (Blocks.empty() || Blocks.back().Used == Blocks.back().Size) {
            const uint32_t size = Blocks.empty() ? FirstBlockSize : std::min(Blocks.back().Size * 2, LargestBlockSize);
            Blocks.reserve(Blocks.size() + 1);
            Blocks.push_back({std::allocator<TNode<T>>().allocate(size), size, 0});
        }
        TBlock &block = Blocks.back();
        auto *node = new (block.Nodes + block.Used) TNode<T>{T(std::forward<Args>(args)...), nullptr, nullptr};
        ++block.Used;
        return node;
    }

    void Link(TNode<T> *node)
    {
        if (NodeCount == 0) {
            node->Next = node->Prev = node;
            Head = node;
        } else {
            node->Prev = Tail;
            Tail->Next = node;
            node->Next = Head;
            Head->Prev = node;
        }
        Tail = Cursor = node;
        CursorIndex = NodeCount;
        ++NodeCount;
    }

    std::vector<TBlock> Blocks;
};
