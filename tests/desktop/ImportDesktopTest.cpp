// The contact import window on a desktop: its warning stays above it.
#include "desktop/DesktopFixture.h"
#include "support/NewDatabase.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Wait.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

class ImportDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        delete ImportOutlookContactsForm;
        ImportOutlookContactsForm = nullptr;
        delete WaitForm;
        WaitForm = nullptr;
        DesktopTest::TearDown();
    }
};

TEST_F(ImportDesktopTest, OKWithNothingPairedWarnsAboveTheWindowWhichStaysOpen)
{
    WaitForm = new TWaitForm;
    ImportOutlookContactsForm = new TImportOutlookContactsForm;
    StartWith({});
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
    WhenModal<TImportOutlookContactsForm>([&](TImportOutlookContactsForm *window) {
        shown = true;
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            boxOnTop = QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000) && box->parentWidget() == window;
            box->accept();
        });
        QTest::mouseClick(window->OKButton, Qt::LeftButton);
        stayed = window->isVisible();
        window->CancelButton->click();
    });
    Form->Commands.ImportOutlookContactsAction->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxOnTop);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(QueryRows(DM->Connection, "SELECT count(*) FROM Contacts"), QList<QStringList>{{"0"}});
}

}  // namespace
