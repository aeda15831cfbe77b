#pragma once

#include "store/ListRecords.h"
#include "store/SGLList.h"

#include <QString>
#include <cstdint>
#include <vector>

class TDM;

// Items.State: the bits a node's look is kept in between sessions.
constexpr int32_t ItemStateExpanded = 1;
constexpr int32_t ItemStateSelected = 2;

// The Items rows the tree shows (contacts and every folder), appended to
// entries in Flags order; rows of equal Flags keep the order they are stored
// in. Node is left null.
void ReadTreeRows(TDM &dm, SGLList<TTreeNodeInfo> &entries);

// The state and place among its siblings of one item, as the tree shows them.
struct TItemTreeState {
    int32_t ID = 0;
    int32_t State = 0;
    int32_t Flags = 0;
};

// Writes each item's State and Flags to its Items row, in one transaction;
// IDs without a row are passed over.
void WriteTreeState(TDM &dm, const std::vector<TItemTreeState> &states);
