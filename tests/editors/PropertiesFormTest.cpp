/*
 * Tests the properties dialog against a new database file holding one contact row, which is shown
 * as a node in a fake main window's tree. SetUp builds the row, the node and the form. Open
 * installs a modal script so that ShowFor runs a test's user steps while the dialog is shown.
 * Column and Attached then read back what reached the database. The tests cover title, comment,
 * password, attachment add, save and delete, the refusal of unsuitable files, and one large
 * transfer shown with the wait window. TPipeUnblocker keeps the named-pipe case from blocking
 * forever.
 */
#include "app/Session.h"
#include "app/TreeView.h"
#include "editors/Properties.h"
#include "platform/core/Exception.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "store/ItemProperties.h"
#include "support/EventCounter.h"
#include "support/FakeMainWindow.h"
#include "support/NewDatabase.h"
#include "support/RecordedDesktop.h"
#include "tools/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The dialog on a database file with one contact, selected in the tree of a
// fake main window whose pane shows contacts.
class PropertiesFormTest : public ::testing::Test, protected RecordedDesktop {
protected:
    void SetUp() override
    {
        // Home holds the database file and every file the tests write, so nothing can run without
        // it.
        ASSERT_TRUE(Home.isValid());
        OpenNewDatabase(Module, Home.filePath("items.mdb"), QStringLiteral("key"));
        // The form code reaches the database through DM; TearDown sets it back to null after the
        // form is deleted.
        DM = &Module;
        // The row's ID and LinkID are both Id, and its mode and title match Info below, so the
        // node and the row describe the same item.
        Module.Connection.Execute(
            QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID) VALUES (?, 0, ?, 'New contact', ?)"),
            {Id, int(ikContact), Id});
        // The table is opened after the insert, so Column can locate row 1001 in it.
        Module.ItemsTable.Open();
        Info = TTreeNodeInfo{.ID = Id, .LinkID = Id, .Mode = ikContact, .Title = QStringLiteral("New contact")};
        // The node is given Info's address, and Info.Node then points back at the node; Info is a
        // fixture member and so lives as long as the node.
        Node = TTreeView::NewNode(Info.Title, &Info, Img::Contact);
        Info.Node = Node;
        MainWindow.Tree.addTopLevelItem(Node);
        MainWindow.Tree.setCurrentItem(Node);
        // The pane kind is contact, which the password test expects to find on the unlocked
        // password entry.
        MainWindow.Kind = ikContact;
        PropertiesForm = new TPropertiesForm(Session, MainWindow);
    }
    void TearDown() override
    {
        delete PropertiesForm;
        PropertiesForm = nullptr;
        DM = nullptr;
    }

    // Opens the dialog for the contact, on the password page as Set
    // Password does; step plays the user.
    void Open(const std::function<void()> &step, bool passwordPage = false)
    {
        // Any dialog other than the properties form is rejected, so a file dialog a step opens
        // without its own script counts as cancelled.
        SetModalScript([step](QDialog *dialog) {
            if (dialog != PropertiesForm)
                return int(QDialog::Rejected);
            dialog->show();
            step();
            return dialog->result();
        });
        // The page is chosen before ShowFor, so the dialog opens on the security tab.
        if (passwordPage)
            PropertiesForm->PageControl->setCurrentWidget(PropertiesForm->SecurityTabSheet);
        PropertiesForm->ShowFor(Node);
    }
    static void Type(QLineEdit *box, const QString &text)
    {
        // Select-all and Delete empty the box through keystrokes before typing, so an empty text
        // leaves it empty.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    QString Column(const char *name)
    {
        db::Table &items = DM->ItemsTable;
        // Locate moves the table to row Id; if it fails, the failure is recorded but the field is
        // still read from whatever row is current.
        EXPECT_TRUE(items.Locate("ID", Id, 0));
        return items.FieldByName(QString::fromLatin1(name))->AsString();
    }
    // The item's stored attachment; null without one.
    QVariant Attached() const
    {
        // The attachment is read straight from ItemFiles through the connection; no row means Step
        // is false and the result is null.
        db::Statement file(DM->Connection.Handle(), QStringLiteral("SELECT File FROM ItemFiles WHERE ID = ?"));
        file.Bind(1, Id);
        return file.Step() ? file.Column(0) : QVariant();
    }

    QTemporaryDir Home;
    TDM Module;
    TSession Session;
    static constexpr int32_t Id = 1001;
    TTreeNodeInfo Info;
    FakeMainWindow MainWindow;  // its tree holds the node
    QTreeWidgetItem *Node = nullptr;
};

}  // namespace

TEST_F(PropertiesFormTest, OkWritesTitleAndCommentAndTheCloseBoxNothing)
{
    Open([] {
        Type(PropertiesForm->TitleEdit, "Ann Lee");
        PropertiesForm->CommentDBMemo->setPlainText("met in May");
        PropertiesForm->OKButton->click();
    });
    EXPECT_EQ(Column("Title"), "Ann Lee");
    EXPECT_EQ(Column("Comment"), "met in May");
    EXPECT_EQ(Column("Password"), "");
    EXPECT_EQ(Node->text(0), "Ann Lee");

    // The same edits ended by the close box must leave the stored title, the comment and the node
    // text as OK left them.
    Open([] {
        Type(PropertiesForm->TitleEdit, "Someone else");
        PropertiesForm->CommentDBMemo->setPlainText("changed");
        PropertiesForm->close();
    });
    EXPECT_EQ(Column("Title"), "Ann Lee");
    EXPECT_EQ(Column("Comment"), "met in May");
    EXPECT_EQ(Node->text(0), "Ann Lee");
}

// A password is stored as a hash, unlocked for this run; an existing one
// shows as a placeholder that, left alone, keeps it; clearing both boxes
// removes it; boxes that differ warn and keep the dialog open.
TEST_F(PropertiesFormTest, PasswordSetKeptMismatchedAndRemoved)
{
    Open(
        [this] {
            EXPECT_EQ(PropertiesForm->PageControl->currentWidget(), PropertiesForm->SecurityTabSheet);
            Type(PropertiesForm->PasswordEdit, "secret");
            Type(PropertiesForm->ConfirmEdit, "secret");
            PropertiesForm->OKButton->click();
        },
        true);
    const QString hash = Column("Password");
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(CheckPassword(hash, "secret"));
    EXPECT_TRUE(TTreeView::Data(Node)->HasPassword);
    ASSERT_EQ(Session.ActivePasswords.Count(), 1u);
    EXPECT_EQ(Session.ActivePasswords.Get(0).ItemID, Id);
    EXPECT_EQ(Session.ActivePasswords.Get(0).Kind, ikContact);  // under the pane that shows it

    // The box shows a placeholder that does not hold the password, and OK with it untouched must
    // keep the same hash.
    Open([] {
        EXPECT_FALSE(PropertiesForm->PasswordEdit->text().isEmpty());
        EXPECT_FALSE(PropertiesForm->PasswordEdit->text().contains("secret"));
        PropertiesForm->OKButton->click();
    });
    EXPECT_EQ(Column("Password"), hash);

    // Only the first box differs, so OK warns, the dialog stays visible, and it is closed by hand.
    Open([this] {
        Type(PropertiesForm->PasswordEdit, "other");
        PropertiesForm->OKButton->click();
        EXPECT_TRUE(PropertiesForm->isVisible());
        PropertiesForm->close();
    });
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "The passwords you typed do not match. Type the new password.");
    EXPECT_EQ(Column("Password"), hash);

    Open([] {
        Type(PropertiesForm->PasswordEdit, "");
        Type(PropertiesForm->ConfirmEdit, "");
        PropertiesForm->OKButton->click();
    });
    EXPECT_EQ(Column("Password"), "");
    EXPECT_FALSE(TTreeView::Data(Node)->HasPassword);
}

// The file is read before anything is stored; its name goes without folder.
TEST_F(PropertiesFormTest, AttachmentAddedSavedAndDeleted)
{
    // The source sits in a subfolder so that the stored FileName shows the folder was dropped.
    const QString source = Home.filePath("folder/report.txt");
    QDir().mkpath(Home.filePath("folder"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("attached bytes");
    file.close();
    const QString saved = Home.filePath("saved.txt");

    Open([&] {
        // Inside the step a second script answers the file dialogs: the form's OpenDialog gets
        // source, and any other dialog (the save dialog) gets saved.
        SetModalScript([&](QDialog *dialog) {
            auto *files = static_cast<QFileDialog *>(dialog);
            files->selectFile(dialog == PropertiesForm->OpenDialog ? source : saved);
            return int(QDialog::Accepted);
        });
        PropertiesForm->AddAttachmentAction->trigger();
        EXPECT_EQ(PropertiesForm->FileDBEdit->text(), "report.txt");
        PropertiesForm->SaveAttachmentAction->trigger();
        PropertiesForm->close();
    });
    // The close box ended the dialog, yet the attachment is stored, so attachment actions write
    // without waiting for OK.
    EXPECT_EQ(Column("FileName"), "report.txt");
    EXPECT_EQ(Attached(), QByteArray("attached bytes"));
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "attached bytes");

    Open([&] {
        SetModalScript([&](QDialog *dialog) {
            static_cast<QFileDialog *>(dialog)->selectFile(Home.filePath("folder"));  // a folder: unreadable
            return int(QDialog::Accepted);
        });
        // The action is called directly so that its exception comes back to the test.
        EXPECT_ANY_THROW(PropertiesForm->AddAttachmentActionExecute());
        PropertiesForm->DeleteAttachmentAction->trigger();
        PropertiesForm->close();
    });
    EXPECT_EQ(Column("FileName"), "");
    EXPECT_TRUE(Attached().isNull());
}

// Unblocks a reader stuck opening a named pipe by opening its other end,
// until stopped or a few seconds pass: a test of the pipe never hangs.
class TPipeUnblocker {
public:
    // The thread starts at construction. A non-blocking write-only open of a FIFO fails while no
    // reader has it open, so success means a reader is waiting and this open releases it. Retries
    // run every 20 ms for up to 5000 ms.
    explicit TPipeUnblocker(const QString &path)
        : Thread([this, name = QFile::encodeName(path)] {
            QElapsedTimer waited;
            waited.start();
            while (!Done && waited.elapsed() < 5000) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    return;
                }
                QThread::msleep(20);
            }
        })
    {
    }
    ~TPipeUnblocker()
    {
        // Done is set before join, so a thread that found no reader stops within one 20 ms sleep.
        Done = true;
        Thread.join();
    }

private:
    // Declared before Thread, so it is initialised before the thread can read it; it is atomic
    // because the thread reads it while the destructor writes it.
    std::atomic<bool> Done{false};
    std::thread Thread;
};

TEST_F(PropertiesFormTest, AttachmentsComeOnlyFromRegularFilesThatTheDatabaseCanHold)
{
    const QString kept = Home.filePath("kept.txt");
    const QString pipe = Home.filePath("pipe");
    const QString large = Home.filePath("large.bin");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // kept is 5 bytes, while large is 700 KiB (716800 bytes).
    for (const auto &[path, size] : {std::pair{kept, 5}, std::pair{large, 700 << 10}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    // A small limit stands in for the real one of about a gigabyte.
    sqlite3_limit(DM->Connection.Handle(), SQLITE_LIMIT_LENGTH, 1536 << 10);
    // With a limit of 1536 KiB the largest attachment comes to 512 KiB, one third of it, so the
    // 700 KiB file is over.
    EXPECT_EQ(LargestAttachment(DM->ItemsTable), 512 << 10);

    const struct {
        QString Path;
        const char *Says;
    } refused[] = {
        {pipe, "not a regular file"},
        {QStringLiteral("/dev/null"), "not a regular file"},  // a device; /dev/zero would never end
        {Home.filePath("."), "not a regular file"},
        {large, "too large to attach"},
    };
    // chosen starts as kept, so the first Execute attaches kept.txt; each refused path is then
    // chosen in turn.
    QString chosen = kept;
    const auto user = [&] {
        PropertiesForm->AddAttachmentActionExecute();
        for (const auto &c : refused) {
            SCOPED_TRACE(c.Path.toStdString());
            chosen = c.Path;
            // A fresh unblocker serves each case; for the cases that are not the pipe no reader
            // appears, and its destructor stops it.
            TPipeUnblocker unblocker(pipe);
            try {
                PropertiesForm->AddAttachmentActionExecute();
                // Reaching this line means the refused file raised no exception.
                ADD_FAILURE() << "attached";
            } catch (const Exception &error) {
                EXPECT_TRUE(error.message().contains(QLatin1String(c.Says))) << error.message().toStdString();
            }
        }
        PropertiesForm->close();
    };
    SetModalScript([&](QDialog *dialog) {
        if (dialog != PropertiesForm) {
            static_cast<QFileDialog *>(dialog)->selectFile(chosen);
            return int(QDialog::Accepted);
        }
        dialog->show();
        user();
        return dialog->result();
    });
    // ShowFor is called directly because this script must answer the file dialogs as well as the
    // form.
    PropertiesForm->ShowFor(Node);
    // What was attached before stays.
    EXPECT_EQ(Column("FileName"), "kept.txt");
    EXPECT_EQ(Attached(), QByteArray("xxxxx"));
}

TEST_F(PropertiesFormTest, ALargeAttachmentGoesInAndOutWholeWithTheWaitWindowShown)
{
    // Larger than the wait window's threshold and than one piece of the
    // transfer, and not a whole number of pieces.
    const QString source = Home.filePath("large.bin");
    const QString saved = Home.filePath("large-saved.bin");
    // 17 × 1048576 + 12345 = 17838137 bytes. The byte pattern depends on both the position and the
    // 4096-byte block, so a lost, repeated or misplaced piece fails the compare.
    QByteArray bytes(17 * (1 << 20) + 12345, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xFF);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    auto wait = std::make_unique<TWaitForm>();
    // WaitForm points at the local window and is nulled before the unique_ptr frees it.
    WaitForm = wait.get();
    // Each transfer shows the wait window once, giving a count of 1 after adding and 2 after
    // saving, and the window is hidden after each.
    TEventCounter shows(WaitForm, QEvent::Show);
    const auto user = [&] {
        PropertiesForm->AddAttachmentAction->trigger();
        EXPECT_EQ(shows.Count, 1);
        PropertiesForm->SaveAttachmentAction->trigger();
        EXPECT_EQ(shows.Count, 2);
        EXPECT_FALSE(WaitForm->isVisible());
        PropertiesForm->close();
    };
    SetModalScript([&](QDialog *dialog) {
        if (dialog != PropertiesForm) {
            auto *files = static_cast<QFileDialog *>(dialog);
            files->selectFile(files == PropertiesForm->OpenDialog ? source : saved);
            return int(QDialog::Accepted);
        }
        dialog->show();
        user();
        return dialog->result();
    });
    PropertiesForm->ShowFor(Node);
    WaitForm = nullptr;
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Column("FileName"), "large.bin");
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The saved copy must match every byte, which proves both directions of the transfer were
    // whole.
    EXPECT_TRUE(copy.readAll() == bytes);
}
