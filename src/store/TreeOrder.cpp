#include "store/TreeOrder.h"

#include <algorithm>
#include <future>
#include <numeric>

namespace {
// Row positions by ID in an open-addressing table of at least twice as many
// slots as rows: its size follows the number of rows whatever the IDs are,
// and a lookup costs one probe or a few. The first row of an ID wins.
class TPositionOfId {
public:
    explicit TPositionOfId(const std::vector<TTreeRowLink> &rows)
    {
        while ((size_t(1) << Bits) < rows.size() * 2)
            ++Bits;
        Slots.assign(size_t(1) << Bits, {0, Empty});
        for (int i = 0; i < int(rows.size()); ++i) {
            TSlot &slot = Find(rows[size_t(i)].ID);
            if (slot.Position == Empty)
                slot = {rows[size_t(i)].ID, i};
        }
    }
    int operator()(int32_t id) const { return const_cast<TPositionOfId *>(this)->Find(id).Position; }

private:
    static constexpr int Empty = -1;
    struct TSlot {
        int32_t ID;
        int Position;
    };
    TSlot &Find(int32_t id)
    {
        // Fibonacci hashing: the high bits of the product spread any
        // pattern of IDs, runs and multiples alike.
        constexpr uint64_t GoldenRatio = 0x9E3779B97F4A7C15ull;  // 2^64 divided by the golden ratio
        const uint64_t mask = (uint64_t(1) << Bits) - 1;
        uint64_t at = (uint64_t(uint32_t(id)) * GoldenRatio) >> (64 - Bits);
        while (Slots[at].Position != Empty && Slots[at].ID != id)
            at = (at + 1) & mask;
        return Slots[at];
    }

    int Bits = 4;
    std::vector<TSlot> Slots;
};

// The items in a stable order by key (0 to keys - 1; a negative key leaves
// an item out), counted out in two passes rather than sorted. first
// receives where each key's items start, and the end after the last key.
template <typename KeyOf>
std::vector<int> CountingOrder(int keys, const std::vector<int> &items, const KeyOf &keyOf, std::vector<int> &first)
{
    first.assign(size_t(keys) + 1, 0);
    for (int item : items)
        if (const int key = keyOf(item); key >= 0)
            ++first[size_t(key) + 1];
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<int> order(size_t(first.back()));
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int item : items)
        if (const int key = keyOf(item); key >= 0)
            order[size_t(next[size_t(key)]++)] = item;
    return order;
}

// Groups this large are sorted as two halves at once, then merged: the
// same order, in about half the time on a machine with a spare core.
constexpr std::ptrdiff_t HalvedSortRows = 20000;

void SortGroup(std::vector<int>::iterator first, std::vector<int>::iterator last,
               const std::function<bool(int, int)> &shownBefore)
{
    if (std::is_sorted_until(first, last, shownBefore) == last)  // often sorted already
        return;
    if (last - first < HalvedSortRows) {
        std::stable_sort(first, last, shownBefore);
        return;
    }
    const auto middle = first + (last - first) / 2;
    std::future<void> lowerHalf = std::async(std::launch::async, [&] { std::stable_sort(first, middle, shownBefore); });
    std::stable_sort(middle, last, shownBefore);
    lowerHalf.get();
    std::inplace_merge(first, middle, last, shownBefore);
}

constexpr int32_t RootOwner = 0;
constexpr int32_t RecycleBinOwner = -1;

// The pass each row attaches in (Never for a missing parent or a loop), and
// the index of its parent row where it has one. Working the pass out per row
// gives the order of attaching in passes in one sort, whatever the depth.
constexpr int Unknown = 0, Never = -1, Visiting = -2;
std::vector<int> AttachPasses(const std::vector<TTreeRowLink> &rows, std::vector<int> &parentIndex)
{
    const int count = int(rows.size());
    const TPositionOfId firstWithId(rows);
    std::vector<int> pass(size_t(count), Unknown);
    parentIndex.assign(size_t(count), -1);
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        // Follow the parents up to a known pass, then fill the path back in.
        int i = start;
        while (pass[size_t(i)] == Unknown) {
            const int32_t owner = rows[size_t(i)].OwnerID;
            if (owner == RootOwner || owner == RecycleBinOwner) {
                pass[size_t(i)] = 1;
                break;
            }
            const int parent = firstWithId(owner);
            if (parent < 0) {
                pass[size_t(i)] = Never;
                break;
            }
            pass[size_t(i)] = Visiting;
            parentIndex[size_t(i)] = parent;
            path.push_back(i);
            i = parent;
        }
        int above = pass[size_t(i)] == Visiting ? Never : pass[size_t(i)];  // a loop never attaches
        while (!path.empty()) {
            const int child = path.back();
            path.pop_back();
            if (above == Never)
                pass[size_t(child)] = Never;
            else
                pass[size_t(child)] = parentIndex[size_t(child)] < child ? above : above + 1;
            above = pass[size_t(child)];
        }
    }
    return pass;
}
}  // namespace

TTreeOrder OrderTreeRows(const std::vector<TTreeRowLink> &rows, const std::function<bool(int, int)> &shownBefore)
{
    const int count = int(rows.size());
    TTreeOrder tree;
    tree.Root = count;
    tree.RecycleBin = count + 1;
    std::vector<int> parentIndex;
    const std::vector<int> pass = AttachPasses(rows, parentIndex);
    tree.Parent.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int32_t owner = rows[size_t(i)].OwnerID;
        tree.Parent[size_t(i)] = pass[size_t(i)] == Never   ? TTreeOrder::Detached
                                 : owner == RootOwner       ? tree.Root
                                 : owner == RecycleBinOwner ? tree.RecycleBin
                                                            : parentIndex[size_t(i)];
    }

    // Children by parent in attach order: by pass, in list order within a
    // pass. Both are counted out rather than sorted, as passes are few and
    // parents many.
    const int passes = count == 0 ? 0 : std::max(0, *std::max_element(pass.begin(), pass.end()));
    std::vector<int> listed(static_cast<size_t>(count)), byPass;
    std::iota(listed.begin(), listed.end(), 0);
    const std::vector<int> order = CountingOrder(
        passes + 1, listed, [&pass](int i) { return pass[size_t(i)]; }, byPass);
    tree.Children = CountingOrder(
        count + 2, order, [&tree](int i) { return tree.Parent[size_t(i)]; }, tree.FirstChild);
    for (int parent = 0; parent < count + 2; ++parent) {
        SortGroup(tree.Children.begin() + tree.FirstChild[size_t(parent)],
                  tree.Children.begin() + tree.FirstChild[size_t(parent) + 1], shownBefore);
    }
    return tree;
}
