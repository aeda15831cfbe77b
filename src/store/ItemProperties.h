#pragma once

#include "platform/core/DateTime.h"

#include <QString>
#include <cstdint>

namespace db {
class Table;
}

// The properties of one Items row, found by its ID: every writer locates the
// row first and never trusts the table's current row. Each raises Exception
// when the row is not there; the table is left on the row.

struct TItemProperties {
    QString Title;
    QString Comment;
    TDateTime CreationDate = 0;
    bool HasPassword = false;
    QString FileName;
};

TItemProperties ReadItemProperties(db::Table &items, int32_t id);
void WriteItemTitleAndComment(db::Table &items, int32_t id, const QString &title, const QString &comment);
// Stores the salted hash of password; an empty password removes it.
void WriteItemPassword(db::Table &items, int32_t id, const QString &password);

// The file is read whole before anything is written, then its name (without
// folder) and bytes are stored in one post: a file that cannot be read
// changes nothing. Only regular files no larger than LargestAttachment are
// read; anything else is refused with a message that says why.
void AttachFile(db::Table &items, int32_t id, const QString &path);
// The largest file the database can hold as an attachment, in bytes.
qint64 LargestAttachment(db::Table &items);
// The attachment's size in bytes, read without its bytes.
qint64 AttachmentSize(db::Table &items, int32_t id);
void DeleteAttachment(db::Table &items, int32_t id);
// Writes the attachment's bytes to path (an item without one gives an empty
// file).
void SaveAttachment(db::Table &items, int32_t id, const QString &path);
