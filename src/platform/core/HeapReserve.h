#pragma once

#include <cstddef>

// Puts in place, in one step each, the pages that the next `bytes` of small
// allocations will take: a fresh page otherwise costs a fault the first time
// it is written, and building a tree of 100,000 rows writes some ten
// thousand of them. While the reserve lives, its pages stay with the
// allocator; once it goes, what was not used is handed back by the
// allocator's own rules. Advice only: without the means, nothing is done.
class THeapReserve {
public:
    explicit THeapReserve(size_t bytes);
    ~THeapReserve();
    THeapReserve(const THeapReserve &) = delete;
    THeapReserve &operator=(const THeapReserve &) = delete;

    // Whether a reserve puts anything in place here (not under the address
    // sanitizer, whose allocator keeps freed memory aside).
    static const bool Works;

private:
    void *Fence = nullptr;
};
