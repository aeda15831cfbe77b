#pragma once

#include "platform/core/DateTime.h"

#include <QString>
#include <cstdint>

namespace db {
class Connection;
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

// An attachment's name is kept in its Items row and its bytes in a table of
// their own, so that writing the item's other columns never reads or writes
// them; they are read only to be saved to a file.

// Makes the attachments table where it is missing and moves bytes that a file
// of an earlier version keeps in the Items row there, all in one transaction;
// a file that has the table is left as it is. Run when a file is opened.
void PrepareAttachmentStore(db::Connection &connection);

// Stores the file's name (without folder) and its bytes in one transaction,
// the bytes a piece at a time into room made for them: a file that cannot be read
// to its end changes nothing. Only regular files no larger than
// LargestAttachment are read; anything else is refused with a message that
// says why.
void AttachFile(db::Table &items, int32_t id, const QString &path);
// The largest file the database can hold as an attachment, in bytes.
qint64 LargestAttachment(db::Table &items);
// The attachment's size in bytes, read without its bytes; 0 without one.
qint64 AttachmentSize(db::Table &items, int32_t id);
void DeleteAttachment(db::Table &items, int32_t id);
// Writes the attachment's bytes to path (an item without one gives an empty
// file).
void SaveAttachment(db::Table &items, int32_t id, const QString &path);
