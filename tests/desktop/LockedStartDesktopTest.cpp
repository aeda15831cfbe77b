// A start whose saved selection lies under a locked folder: the prompt for
// its password takes the keyboard.
#include "desktop/DesktopFixture.h"
#include "editors/Password.h"
#include "platform/core/PasswordHash.h"
#include "store/ItemKinds.h"
#include "store/Items.h"

#include <QLineEdit>

namespace {

// PasswordForm is nulled after the delete so nothing later in TearDown reaches a freed prompt.
class LockedStartDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        delete PasswordForm;
        PasswordForm = nullptr;
        DesktopTest::TearDown();
    }
};

TEST_F(LockedStartDesktopTest, ThePromptForALockedSavedSelectionTakesTheKeyboard)
{
    // A first run, ended; the file then gets a locked folder saved as selected.
    StartWith({});
    // Ending the first run lets a second connection write the file before the next start reads it.
    Form.reset();
    {
        db::Connection writer;
        writer.SetConnectionString(DatabaseConnectionString(SettingsDir + QStringLiteral("sample.mdb")));
        writer.SetKey(QStringLiteral("Tandrel"));
        writer.Open();
        // One top-level row (OwnerID 0) in folder mode, with a hashed password and the selected
        // state, so the next start must restore a selection that sits behind a lock.
        writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Password, State) "
                                      "VALUES (1, 0, ?, 'Vault', ?, ?)"),
                       {FolderMode(ikContact), HashPassword(QStringLiteral("sesame")), ItemStateSelected});
        writer.Close();
    }
    // The prompt is made here and not held by the test; TearDown frees it through PasswordForm.
    new TPasswordForm;
    bool typedInBox = false;
    WhenModal<TPasswordForm>([&typedInBox](TPasswordForm *prompt) {
        // Keys go to whatever has the focus, so typedInBox is true only if the prompt was active
        // with its box focused within 5 seconds.
        if (QTest::qWaitFor([prompt] { return prompt->isActiveWindow() && prompt->PasswordEdit->hasFocus(); }, 5000)) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sesame"));
            typedInBox = prompt->PasswordEdit->text() == QStringLiteral("sesame");
        }
        // The right password is set and accepted whether the typing worked or not, so the start
        // still finishes and the selection can be checked.
        prompt->PasswordEdit->setText(QStringLiteral("sesame"));
        prompt->accept();
    });
    Make();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    EXPECT_TRUE(typedInBox);
    // The saved selection is restored once the lock is opened.
    EXPECT_EQ(Form->TreeView->Selected()->text(0), QStringLiteral("Vault"));
}

}  // namespace
