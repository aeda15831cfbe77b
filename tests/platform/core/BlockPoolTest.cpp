#include "platform/core/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Enough objects of each size to fill several blocks.
std::vector<void *> AllocateFilled(BlockPool &pool, size_t bytes, size_t count)
{
    std::vector<void *> objects;
    for (size_t i = 0; i < count; ++i) {
        objects.push_back(pool.Allocate());
        std::memset(objects.back(), int(i % 251), bytes);
    }
    return objects;
}

bool StillFilled(const std::vector<void *> &objects, size_t bytes)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto *object = static_cast<const unsigned char *>(objects[i]);
        if (std::any_of(object, object + bytes, [&](unsigned char byte) { return byte != i % 251; }))
            return false;
    }
    return true;
}

}  // namespace

TEST(BlockPoolTest, ObjectsOfEverySizeAreAlignedAndNeverOverlap)
{
    for (const size_t bytes : {size_t(1), size_t(24), size_t(136), size_t(1000), size_t(70000)}) {
        SCOPED_TRACE(bytes);
        BlockPool pool(bytes);
        const size_t count = 3 * BlockPool::BlockBytes / bytes / 2 + 10;
        const std::vector<void *> objects = AllocateFilled(pool, bytes, std::min<size_t>(count, 20000));
        for (void *object : objects)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(StillFilled(objects, bytes));  // a write to one object never reached another
        for (void *object : objects)
            pool.Free(object);
    }
}

TEST(BlockPoolTest, BlocksGoBackOnceTheirLastObjectIsFreed)
{
    if (!BlockPool::UsesBlocks)
        GTEST_SKIP() << "every object is a plain allocation under the sanitizer";
    constexpr size_t bytes = 4096;
    BlockPool pool(bytes);
    std::vector<void *> objects = AllocateFilled(pool, bytes, 3 * BlockPool::BlockBytes / bytes);
    ASSERT_EQ(pool.BlockCount(), 4u);  // each block gives up room for its header

    // The oldest block keeps going while any of its objects lives.
    const size_t perBlock = BlockPool::BlockBytes / bytes - 1;
    for (size_t i = 1; i < perBlock; ++i)
        pool.Free(objects[i]);
    EXPECT_EQ(pool.BlockCount(), 4u);
    pool.Free(objects[0]);
    EXPECT_EQ(pool.BlockCount(), 3u);

    // The newest block, emptied, is kept and starts over from its first slot.
    for (size_t i = perBlock; i < objects.size(); ++i)
        pool.Free(objects[i]);
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.Allocate(), objects[3 * perBlock]);
}
