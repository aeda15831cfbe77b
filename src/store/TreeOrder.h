#pragma once

// Where each row of the item tree hangs and the order of siblings, worked
// out from the rows alone, before any node exists.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// What of an Items row decides where it hangs.
struct TTreeRowLink {
    int32_t ID = 0;
    int32_t OwnerID = 0;  // 0: the root, -1: the recycle bin
};

struct TTreeOrder {
    // Parent of a row that never hangs anywhere: its parent is missing, or
    // it lies on a loop of owners.
    static constexpr int Detached = -1;

    // The groups of the root and of the recycle bin; every other group is
    // that of the row with its index.
    int Root = 0;
    int RecycleBin = 0;
    // Each row's parent: a row index, Root, RecycleBin or Detached.
    std::vector<int> Parent;
    // The rows of every group in the order they are shown, group after
    // group; group p spans FirstChild[p] up to FirstChild[p + 1].
    std::vector<int> Children;
    std::vector<int> FirstChild;

    std::span<const int> ChildrenOf(int parent) const
    {
        return {Children.data() + FirstChild[size_t(parent)], Children.data() + FirstChild[size_t(parent) + 1]};
    }
};

// Hangs every row under the first row with its owner's ID. The order among
// siblings is that of attaching in passes over the rows: a row whose parent
// comes later in the list joins one pass after its parent, and within a
// pass the list order holds. shownBefore (by row index) then sorts each
// group, stably; for a large group it is called from two threads at once.
TTreeOrder OrderTreeRows(const std::vector<TTreeRowLink> &rows, const std::function<bool(int, int)> &shownBefore);
