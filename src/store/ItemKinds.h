#pragma once

#include "store/ListRecords.h"

#include <cstdint>

// Items.Mode: the item's kind in the low four bits; a folder also carries the
// folder flag in the next-to-top four bits, with the kind of the pane it was
// made in below it (a folder made beside a card is 0x8002).
enum TItemKind : int32_t { ikFolder = 0, ikNote = 1, ikContact = 2, ikAlarm = 3, ikLink = 4 };

constexpr int32_t ItemFolderFlag = 0x8000;
constexpr int32_t ItemClassMask = 0xF000;  // the bits that hold the folder flag
constexpr int32_t ItemKindMask = 0xF;

// The IDs of the two entries that have no Items row.
constexpr int32_t RootItemID = 0;
constexpr int32_t RecycleBinItemID = -1;

constexpr bool IsFolderMode(int32_t mode)
{
    return (mode & ItemClassMask) == ItemFolderFlag;
}

constexpr int32_t KindOfMode(int32_t mode)
{
    return mode & ItemKindMask;
}

// The Mode of a folder made while the pane shows kind.
constexpr int32_t FolderMode(int32_t kind)
{
    return kind + ItemFolderFlag;
}

// The pane that shows an item of this Mode: folders show the folder list.
constexpr int32_t PaneKindOfMode(int32_t mode)
{
    return IsFolderMode(mode) ? int32_t(ikFolder) : KindOfMode(mode);
}

// Any Mode with the folder flag is a folder; the root and the recycle bin are too.
inline bool IsFolder(const TTreeNodeInfo &info)
{
    return IsFolderMode(info.Mode);
}

// The root and the recycle bin have no Items row.
inline bool IsSpecial(const TTreeNodeInfo &info)
{
    return info.ID == RootItemID || info.ID == RecycleBinItemID;
}
