// The contact import window on a desktop: its warning stays above it.
#include "desktop/DesktopFixture.h"
#include "platform/core/StopRequest.h"
#include "support/Files.h"
#include "support/NewDatabase.h"
#include "tools/Import.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Wait.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Each form is deleted and nulled before the base teardown, so later code does not find a deleted
// form.
class ImportDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        delete ImportOutlookContactsForm;
        ImportOutlookContactsForm = nullptr;
        delete WaitForm;
        WaitForm = nullptr;
        delete ImportForm;
        ImportForm = nullptr;
        DesktopTest::TearDown();
    }
};

TEST_F(ImportDesktopTest, OKWithNothingPairedWarnsAboveTheWindowWhichStaysOpen)
{
    WaitForm = new TWaitForm;
    ImportOutlookContactsForm = new TImportOutlookContactsForm;
    StartWith({});
    // An empty script shows the real message box.
    SetMessageScript({});  // the real box, shown on the screen
    // The file is chosen through the dialog's interface; the import window is the real one.
    SetModalScript([](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(QStringLiteral(TANDREL_FIXTURES "/import/semicolon.csv"));
            return int(QDialog::Accepted);
        }
        return dialog->exec();
    });
    bool shown = false, boxOnTop = false, stayed = false;
    // The inner waiter is made inside the action, so it waits for the box the OK click opens; that
    // box's loop runs nested within mouseClick and is accepted there.
    WhenModal<TImportOutlookContactsForm>([&](TImportOutlookContactsForm *window) {
        shown = true;
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            // Waits up to 5 s for the box to become active, and checks that it is parented to the
            // import window.
            boxOnTop = QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000) && box->parentWidget() == window;
            box->accept();
        });
        QTest::mouseClick(window->OKButton, Qt::LeftButton);
        stayed = window->isVisible();
        // Closing the window lets the outer waiter finish and the action's trigger return.
        window->CancelButton->click();
    });
    Form->Commands.ImportOutlookContactsAction->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxOnTop);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(QueryRows(DM->Connection, "SELECT count(*) FROM Contacts"), QList<QStringList>{{"0"}});
}

// Cancel in the import's window, pressed while the import runs: nothing is
// stored, and no box comes.
TEST_F(ImportDesktopTest, CancelWhileContactsAreImportedStoresNothing)
{
    WaitForm = new TWaitForm;
    ImportForm = new TImportForm;
    ImportOutlookContactsForm = new TImportOutlookContactsForm;
    StartWith({});
    QTemporaryDir folder;
    QByteArray lines = "First Name,Last Name\n";
    // 5000 rows keep the import running well past the 1000th stop check, when Cancel is pressed.
    for (int i = 0; i < 5000; ++i)
        lines += "Ada" + QByteArray::number(i) + ",Lovelace\n";
    const QString path = folder.filePath(QStringLiteral("contacts.csv"));
    ASSERT_TRUE(WriteFileBytes(path, lines));
    SetModalScript([&path](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(path);
            return int(QDialog::Accepted);
        }
        return dialog->exec();
    });
    QStringList boxes;
    // Any message box is recorded and answered OK; the test expects none.
    SetMessageScript([&boxes](const TMessageRecord &record) {
        boxes.append(record.Text);
        return int(mbOK);
    });
    // Well into the import, the user presses Cancel: the click waits in the
    // queue until the import lets the loop run.
    int looks = 0;
    bool cancelShown = false;
    // On the 1000th check the press and release are posted, not sent, so they run only when the
    // import next lets the event loop run.
    StopRequest::SetCheckObserver([&] {
        if (++looks != 1000)
            return;
        QPushButton *cancel = ImportForm->CancelButton;
        // Records that Cancel was shown and usable when it was pressed.
        cancelShown = ImportForm->isVisible() && cancel->isEnabled();
        const QPointF centre = QRectF(cancel->rect()).center();
        const QPointF global = cancel->mapToGlobal(centre);
        QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    });
    // Clears the observer even when an assertion returns early.
    const auto noObserver = qScopeGuard([] { StopRequest::SetCheckObserver({}); });
    WhenModal<TImportOutlookContactsForm>([](TImportOutlookContactsForm *window) {
        window->AutoButton->click();
        window->OKButton->click();
    });
    Form->Commands.ImportOutlookContactsAction->trigger();
    EXPECT_TRUE(cancelShown);
    // More than 1000 checks shows the import went on to handle the posted click; fewer than 5000
    // shows it stopped early.
    EXPECT_GT(looks, 1000);
    EXPECT_LT(looks, 5000);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(ImportForm->isVisible());
    EXPECT_EQ(QueryRows(DM->Connection, "SELECT count(*) FROM Contacts"), QList<QStringList>{{"0"}});
    EXPECT_EQ(QueryRows(DM->Connection, "SELECT count(*) FROM Items"), QList<QStringList>{{"0"}});
    // The next import runs to its end.
    StopRequest::SetCheckObserver({});
    WhenModal<TImportOutlookContactsForm>([](TImportOutlookContactsForm *window) {
        window->AutoButton->click();
        window->OKButton->click();
    });
    Form->Commands.ImportOutlookContactsAction->trigger();
    // All 5000 rows are stored this time.
    EXPECT_EQ(QueryRows(DM->Connection, "SELECT count(*) FROM Contacts"), QList<QStringList>{{"5000"}});
}

}  // namespace
