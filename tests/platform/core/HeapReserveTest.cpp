#include "platform/core/HeapReserve.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <vector>

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Page faults taken while making count objects of the given size, all kept.
long FaultsMaking(std::vector<std::vector<char> *> &kept, size_t count, size_t bytes)
{
    const long before = MinorFaults();
    for (size_t i = 0; i < count; ++i) {
        kept.push_back(new std::vector<char>(bytes, 'x'));
    }
    return MinorFaults() - before;
}

}  // namespace

// The pages small allocations take under a reserve are in place already:
// were the reserve's memory handed back to the system when it was freed
// (a free run left at the top of the heap), every page would fault again.
TEST(HeapReserveTest, SmallAllocationsUnderAReserveFindTheirPagesInPlace)
{
    if (!THeapReserve::Works)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory aside";
    constexpr size_t objects = 40000, bytes = 200;  // about 9 MB with the vectors themselves
    constexpr long pages = long(objects * (bytes + 48) / 4096);
    std::vector<std::vector<char> *> kept;
    kept.reserve(2 * objects);
    long faults = 0;
    {
        const THeapReserve reserve(16 << 20);
        faults = FaultsMaking(kept, objects, bytes);
    }
    EXPECT_LT(faults, pages / 10) << "of about " << pages << " pages";
    for (std::vector<char> *object : kept)
        delete object;
}
