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

    // Puts the elements from index first on in a stable order by key
    // (a signed 32-bit number). Only the links change: every element
    // keeps its address, and the cursor goes back to the head.
    template <typename KeyOf> void StableSortFrom(uint32_t first, const KeyOf &keyOf)
    {
        if (first + 1 >= NodeCount)
            return;
        std::vector<TNode<T> *> nodes;
        nodes.reserve(NodeCount - first);
        for (TNode<T> *node = &NodeAt(first); nodes.size() < NodeCount - first; node = node->Next)
            nodes.push_back(node);
        // The key above the position in one number: a plain sort of numbers
        // is stable and never reaches into the elements.
        std::vector<uint64_t> keys(nodes.size());
        bool sorted = true;
        for (size_t i = 0; i < nodes.size(); ++i) {
            keys[i] = uint64_t(uint32_t(keyOf(nodes[i]->Data)) ^ 0x80000000u) << 32 | i;
            sorted = sorted && (i == 0 || keys[i - 1] < keys[i]);
        }
        if (sorted)
            return;
        std::sort(keys.begin(), keys.end());
        TNode<T> *before = first == 0 ? nullptr : nodes.front()->Prev;
        for (uint64_t key : keys) {
            TNode<T> *node = nodes[size_t(uint32_t(key))];
            if (before) {
                before->Next = node;
                node->Prev = before;
            } else {
                Head = node;
            }
            before = node;
        }
        Tail = before;
        Tail->Next = Head;
        Head->Prev = Tail;
        Cursor = Head;
        CursorIndex = 0;
    }

    uint32_t NodeCount = 0;
    uint32_t CursorIndex = 0;
    TNode<T> *Head = nullptr;
    TNode<T> *Tail = nullptr;
    TNode<T> *Cursor = nullptr;

private:
    TNode<T> &NodeAt(uint32_t i)
    {
        Get(i);
        return *Cursor;
    }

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
