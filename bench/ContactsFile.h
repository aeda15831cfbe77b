#pragma once

#include "app/MainWindowRequests.h"
#include "app/Session.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace db {
class Connection;
}

inline const QString BenchKey = QStringLiteral("bench key");

// Makes a new database file and fills it in one transaction.
void FillNewFile(const QString &path, const std::function<void(db::Connection &)> &fill);

// The program's shared data module, connected to the file, for a window
// measured on its own; deleted again when this goes. The caller opens the
// tables the window reads.
class SharedModuleOn {
public:
    explicit SharedModuleOn(const QString &path);
    ~SharedModuleOn();
    SharedModuleOn(const SharedModuleOn &) = delete;
    SharedModuleOn &operator=(const SharedModuleOn &) = delete;
};

// A new file in a folder of its own holding one contact, Ann, with this
// stored note, the shared data module on it and its Contacts table open, for
// the life of the object: what the card shows.
class ContactWithNote {
public:
    explicit ContactWithNote(const QByteArray &note);
    ~ContactWithNote();
    ContactWithNote(const ContactWithNote &) = delete;
    ContactWithNote &operator=(const ContactWithNote &) = delete;

private:
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<SharedModuleOn> Module;
};

// What the card asks of the main window, answered as when there is none: no
// pictures, no selection, nothing shown; and a session without a settings
// file. The card is measured on its own.
class NoMainWindow : public TMainWindowRequests {
public:
    const TImageList *Images() const override { return nullptr; }
    int32_t KindImage(int) const override { return 0; }
    QTreeWidgetItem *SelectedNode() const override { return nullptr; }
    int32_t ShownKind() const override { return 0; }
    QWidget *ShownPage() const override { return nullptr; }
    db::Table *ShownTable() const override { return nullptr; }
    void ShowNode(QTreeWidgetItem *) override {}
    void FocusTree() override {}
    void RefreshShownItem() override {}
    void ShowItemTitle(const QString &) override {}
    bool UnlockItem(int32_t) override { return false; }
    void WriteSettingsAtExit(const std::function<void()> &) override {}
    QWidget *Widget() override { return nullptr; }

    TSession Session;
};

// A database file of 100,000 contacts (Items and Contacts rows; one contact
// in ten with a 50 KB photo), generated once per run in a temporary folder.
const QString &ContactsFile100k();

// The same contacts, each with a note of about 200 characters of formatted
// text.
const QString &ContactsWithNotesFile100k();
