#pragma once

// A file whose search runs long on few rows: each contact has a long
// formatted note, as a heavy user keeps, that must be read whole to be
// matched.
#include "platform/db/Connection.h"
#include "platform/richtext/RichText.h"
#include "store/ItemKinds.h"

#include <QTextDocument>

// A note of some hundred formatted paragraphs with word in its last one.
inline QByteArray LongNoteEndingWith(const QString &word)
{
    QString html;
    for (int paragraph = 0; paragraph < 1000; ++paragraph)
        html += QStringLiteral("<p>Entry %1: <b>moved</b> the <i>boat</i> to the yard, paid the fees, "
                               "and <u>booked</u> the crane for the next tide.</p>")
                    .arg(paragraph);
    html += QStringLiteral("<p>Moored in the <b>%1</b> since spring.</p>").arg(word);
    QTextDocument document;
    document.setHtml(html);
    return RichText::SaveDocument(document);
}

// Adds count top-level contacts, "Skipper 2000" on, each with note as its
// card's note, in one transaction.
inline void AddSkippers(db::Connection &writer, int count, const QByteArray &note)
{
    db::Transaction transaction(writer);
    for (int id = 2000; id < 2000 + count; ++id) {
        writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID) VALUES (?, 0, ?, ?, ?)"),
                       {id, int(ikContact), QStringLiteral("Skipper %1").arg(id), id});
        writer.Execute(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, Memo) VALUES (?, ?, ?)"), {id, id, note});
    }
    transaction.Commit();
}
