#pragma once

// The rows the search tests look through: a folder, contacts (one with a
// password), a bookmark, and notes that name "harbour" in their text or
// only in their markup.
#include "platform/core/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/richtext/RichText.h"
#include "store/ItemKinds.h"
#include "tools/Search.h"

#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVariant>

// A note as the card stores it: plain text, optionally in a named font.
inline QByteArray StoredNote(const QString &text, const QString &fontFamily = {})
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    if (!fontFamily.isEmpty())
        format.setFontFamilies({fontFamily});
    cursor.insertText(text, format);
    return RichText::SaveDocument(document);
}

// The password of the locked contact, "Locked Carl".
inline const QString SearchFilePassword = QStringLiteral("sesame");

inline void FillSearchFile(db::Connection &writer)
{
    auto item = [&writer](int id, int mode, const char *title, const QVariant &comment = {},
                          const QString &password = {}, int link = 0) {
        writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Comment, Password, LinkID, "
                                      "Flags) VALUES (?, 0, ?, ?, ?, ?, ?, ?)"),
                       {id, mode, QString::fromUtf8(title), comment, password, link, id});
    };
    item(1, ItemFolderFlag, "Harbour folder");
    item(2, ikContact, "Ann Lee", QByteArray("Met at the harbour"), {}, 20);
    item(3, ikContact, "Bob", {}, {}, 30);
    item(4, ikLink, "Port site", {}, {}, 40);
    item(5, ikContact, "Locked Carl", {}, HashPassword(SearchFilePassword), 50);
    auto contact = [&writer](int id, int owner, const char *first, const char *nickname, const QByteArray &memo) {
        writer.Execute(
            QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Nickname, Memo) VALUES (?, ?, ?, ?, ?)"),
            {id, owner, QString::fromUtf8(first), QString::fromUtf8(nickname), memo});
    };
    contact(20, 2, "Harbourmaster", "the harbour man", StoredNote(QStringLiteral("Lives by the harbour")));
    // The word is in the note's markup (its font), not in its text.
    contact(30, 3, "Bob", "", StoredNote(QStringLiteral("Plain words"), QStringLiteral("Harbour")));
    contact(50, 5, "Harbour Carl", "", {});
    writer.Execute(QStringLiteral("INSERT INTO Links (ID, OwnerID, Link) VALUES (40, 4, 'https://harbour.example')"));
}

// Vault (password SearchFilePassword) > Inner > Dora, whose card names the
// harbour, all folded shut as the last run left them.
inline void FillLockedFolder(db::Connection &writer)
{
    const auto item = [&writer](int id, int owner, int mode, const char *title, const QString &password, int link) {
        writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Password, LinkID, Flags, "
                                      "State) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                       {id, owner, mode, QString::fromUtf8(title), password, link, id});
    };
    item(10, 0, FolderMode(ikContact), "Vault", HashPassword(SearchFilePassword), 0);
    item(11, 10, FolderMode(ikContact), "Inner", {}, 0);
    item(12, 11, ikContact, "Harbour Dora", {}, 60);
    writer.Execute(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Memo) VALUES (60, 12, "
                                  "'Harbourmistress', ?)"),
                   {StoredNote(QStringLiteral("Keeps the harbour keys"))});
}

// Rows of the result list for "harbour", in the order they are found.
enum SearchFileRow { FolderTitle, ItemComment, FirstName, ContactNote, Nickname, LockedFirstName, LinkAddress };

// The search window as the tests work it.
struct SearchWindowUser {
    static void Search(const QString &text)
    {
        SearchForm->TextToFindEdit->setText(text);
        SearchForm->FindButton->click();
    }
    static QStringList Titles()
    {
        QStringList titles;
        for (int i = 0; i < SearchForm->ListView->topLevelItemCount(); ++i)
            titles.append(SearchForm->ListView->topLevelItem(i)->text(0));
        return titles;
    }
    static int RowOf(const QString &title) { return int(Titles().indexOf(title)); }
    // Opens the result on row as a double click does.
    static void Open(int row)
    {
        SearchForm->ListView->setCurrentItem(SearchForm->ListView->topLevelItem(row));
        SearchForm->ListViewDblClick();
    }
};
