#include "platform/core/HeapReserve.h"

#include "platform/core/Sanitizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#if defined(ADDRESS_SANITIZER) || !defined(__GLIBC__) || !defined(MADV_POPULATE_WRITE)
#define HEAP_RESERVE_NONE 1
#endif

#ifdef HEAP_RESERVE_NONE

const bool THeapReserve::Works = false;

THeapReserve::THeapReserve(size_t) {}

THeapReserve::~THeapReserve() = default;

#else

const bool THeapReserve::Works = true;

namespace {
// Below the size the allocator maps on its own, so the pieces come from its
// heap, where the small allocations after them will be carved.
constexpr size_t PieceBytes = size_t(64) * 1024;

// The whole pages inside [start, start + bytes) get the advice.
void Advise(void *start, size_t bytes, int advice)
{
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    const size_t intoPage = reinterpret_cast<uintptr_t>(start) % page;
    const size_t skip = intoPage == 0 ? 0 : page - intoPage;
    if (bytes <= skip)
        return;
    const size_t whole = (bytes - skip) / page * page;
    if (whole > 0)
        madvise(static_cast<std::byte *>(start) + skip, whole, advice);
}
}  // namespace

THeapReserve::THeapReserve(size_t bytes)
{
    std::vector<void *> pieces;
    pieces.reserve(bytes / PieceBytes + 1);
    for (size_t taken = 0; taken < bytes; taken += PieceBytes) {
        void *piece = std::malloc(PieceBytes);
        if (!piece)
            break;
        pieces.push_back(piece);
    }
    if (pieces.empty())
        return;
    const auto [lowest, highestPiece] = std::minmax_element(pieces.begin(), pieces.end());
    const size_t span = static_cast<std::byte *>(*highestPiece) + PieceBytes - static_cast<std::byte *>(*lowest);
    if (span <= pieces.size() * (PieceBytes + 64)) {
        // One run, as the heap grows: in large pages where the kernel has
        // them, which take one step for what small ones take hundreds.
        Advise(*lowest, span, MADV_HUGEPAGE);
        Advise(*lowest, span, MADV_POPULATE_WRITE);
    } else {
        for (void *piece : pieces)
            Advise(piece, PieceBytes, MADV_POPULATE_WRITE);
    }
    // The highest piece stays taken until the reserve goes: the others, freed
    // below it, make one free run the allocator keeps, where a free run at
    // the top of its heap would go straight back to the system.
    auto highest = pieces.begin();
    for (auto piece = pieces.begin(); piece != pieces.end(); ++piece)
        if (*piece > *highest)
            highest = piece;
    Fence = *highest;
    pieces.erase(highest);
    for (void *piece : pieces)
        std::free(piece);
}

THeapReserve::~THeapReserve()
{
    std::free(Fence);
}

#endif
