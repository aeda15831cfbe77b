#include "store/NoteImport.h"

#include <cstddef>
#include <cstdint>

// The outline readers on any bytes; the first byte picks TreePad or KeyNote.
// A file may be refused, never crash, and every note sits one level below
// its parent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const TNoteFileKind kind = data[0] & 1 ? TNoteFileKind::KeyNote : TNoteFileKind::TreePad;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        const QList<TNoteNode> nodes = ParseNoteFile(bytes, kind);
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const TNoteNode &node = nodes[i];
            if (node.Level < 0 || node.Level >= MaxNoteLevels || node.Parent >= i)
                __builtin_trap();
            if ((node.Level == 0) != (node.Parent < 0))
                __builtin_trap();
            if (node.Parent >= 0 && nodes[node.Parent].Level != node.Level - 1)
                __builtin_trap();
        }
    } catch (const Exception &) {
    }
    return 0;
}
