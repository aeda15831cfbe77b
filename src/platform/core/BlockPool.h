#pragma once

#include <cstddef>

// Memory for many objects of one size, carved from 2 MB blocks: 100,000
// tree nodes cost a few blocks, which the kernel backs with large pages
// where it can and fills in one step, rather than 100,000 trips through
// malloc and a page fault every few dozen objects.
// Slots are handed out in order from the newest block; a freed slot is not
// reused, but a block goes back to the system once its last object is
// freed (the newest one starts over instead). One thread only. Under the
// address sanitizer every object is a plain allocation, so that it keeps
// watching each one.
class BlockPool {
public:
    static constexpr size_t BlockBytes = size_t(2) << 20;

    explicit BlockPool(size_t objectBytes);
    BlockPool(const BlockPool &) = delete;
    BlockPool &operator=(const BlockPool &) = delete;

    void *Allocate();
    void Free(void *object);
    // Blocks held from the system now (none under the sanitizer).
    size_t BlockCount() const { return Blocks; }
    static const bool UsesBlocks;

private:
    struct Block;
    Block *NewBlock();
    void Release(Block *block);

    size_t SlotBytes;
    size_t FirstSlot;  // offset of the first slot, past the block's header
    Block *Newest = nullptr;
    size_t Blocks = 0;
};
