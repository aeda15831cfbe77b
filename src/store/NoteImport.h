#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class TDM;

// Outline files of other note programs, read into a list of notes in file
// order, each with its place in the outline. Reading never stores anything,
// so a bad file leaves the database as it was.

enum class TNoteFileKind { TreePad, KeyNote };

struct TNoteNode {
    int Level = 0;    // 0 = top level
    int Parent = -1;  // index of its parent in the list, -1 at the top level
    QString Title;
    QByteArray Text;  // the note as RTF
};

// The most levels an outline may have.
constexpr int MaxNoteLevels = 128;

// The largest outline file read.
constexpr qint64 MaxNoteFileBytes = 256LL * 1024 * 1024;

// The first line lacks the file kind's marker ("Treepad" or "GFKNT").
class TBadNoteFormat : public Exception {
public:
    TBadNoteFormat() : Exception(QStringLiteral("Bad format!")) {}
};

// The RTF of a TreePad "Text" node and of the empty TreePad and KeyNote notes.
extern const char TreePadRtfHeader[];
extern const char TreePadEmptyRtf[];
extern const char KeyNoteEmptyRtf[];

// How far the reading has come, in bytes: told before each note once the
// marker has been accepted, and with the whole size when the file is read.
using TNoteReadProgress = std::function<void(qint64 position, qint64 size)>;

// Throws TBadNoteFormat for a missing marker and Exception for a file that
// breaks off inside a node, a level that is not a whole number from 0 to 127
// or that skips a level, and an empty file.
QList<TNoteNode> ParseNoteFile(const QByteArray &bytes, TNoteFileKind kind, const TNoteReadProgress &progress = {});
// Throws Exception when the file cannot be read (see ReadOutsideFile, with
// MaxNoteFileBytes).
QList<TNoteNode> ReadNoteFile(const QString &path, TNoteFileKind kind, const TNoteReadProgress &progress = {});

// Stores each note as a Notes row holding its text and an Items row of kind
// note under its parent's item (the top level for the top-level notes), the
// title cut to the column's limit. All rows go in one transaction through
// prepared statements: an error stores nothing and is thrown on. The Notes
// and Items tables, when open, are read again afterwards. Returns the Items
// IDs in the order of the notes.
QList<int> StoreNotes(TDM &dm, const QList<TNoteNode> &nodes);
