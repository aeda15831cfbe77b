#include "platform/core/BlockPool.h"

#include "platform/core/Sanitizer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

struct BlockPool::Block {
    size_t Live = 0;  // objects handed out and not yet freed
    size_t Used = 0;  // bytes handed out, the header included
};

namespace {
constexpr size_t Alignment = alignof(std::max_align_t);

constexpr size_t RoundUp(size_t bytes)
{
    return (bytes + Alignment - 1) / Alignment * Alignment;
}
}  // namespace

BlockPool::BlockPool(size_t objectBytes) : SlotBytes(RoundUp(objectBytes)), FirstSlot(RoundUp(sizeof(Block))) {}

#ifdef ADDRESS_SANITIZER

const bool BlockPool::UsesBlocks = false;

void *BlockPool::Allocate()
{
    return ::operator new(SlotBytes);
}

void BlockPool::Free(void *object)
{
    ::operator delete(object);
}

#else

const bool BlockPool::UsesBlocks = true;

// A block starts at a multiple of its size, so the block of any object is
// found from its address alone.
BlockPool::Block *BlockPool::NewBlock()
{
    void *mapped = mmap(nullptr, 2 * BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Of the two blocks' worth mapped, the whole block that starts at a
    // multiple of its size is kept, and what lies around it given back.
    auto *start = static_cast<std::byte *>(mapped);
    const size_t before = (BlockBytes - reinterpret_cast<uintptr_t>(mapped) % BlockBytes) % BlockBytes;
    std::byte *memory = start + before;
    if (before > 0)
        munmap(start, before);
    munmap(memory + BlockBytes, BlockBytes - before);
    // Advice only: a kernel without large pages or without populating
    // answers an error, and the block fills page by page as it is used.
    madvise(memory, BlockBytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(memory, BlockBytes, MADV_POPULATE_WRITE);
#endif
    ++Blocks;
    return new (memory) Block;
}

void BlockPool::Release(Block *block)
{
    munmap(block, BlockBytes);
    --Blocks;
}

void *BlockPool::Allocate()
{
    // A full block stays until its objects are freed; it is no longer the
    // newest, so the last of them hands it back.
    if (!Newest || Newest->Used + SlotBytes > BlockBytes)
        Newest = NewBlock();
    if (Newest->Used == 0)
        Newest->Used = FirstSlot;
    void *object = reinterpret_cast<std::byte *>(Newest) + Newest->Used;
    Newest->Used += SlotBytes;
    ++Newest->Live;
    return object;
}

void BlockPool::Free(void *object)
{
    if (!object)
        return;
    auto *block =
        reinterpret_cast<Block *>(static_cast<std::byte *>(object) - reinterpret_cast<uintptr_t>(object) % BlockBytes);
    if (--block->Live > 0)
        return;
    if (block == Newest)
        block->Used = FirstSlot;  // empty again: it starts over
    else
        Release(block);
}

#endif
