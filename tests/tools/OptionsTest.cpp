/*
 * Tests the options dialog on a started main window. Each test edits the dialog's controls and
 * presses OK or Cancel. It then checks the session settings, the settings file on disk, the
 * autostart entry, the registry Run value and the tray component. SetUp starts the main form
 * before it creates the dialog as the form's child. TearDown destroys the dialog before the base
 * fixture tears the form down. SettingsBytes reads the settings file raw, so a test can prove that
 * nothing at all was written.
 */
#include "tools/Options.h"
#include "app/MainFormFixture.h"
#include "app/TrayComp.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {

class OptionsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        // Start() must run first, because the dialog is parented to Form.
        Options = std::make_unique<TOptionsForm>(Form.get());
        Options->show();
    }
    void TearDown() override
    {
        // The dialog goes first, while the form it belongs to still exists.
        Options.reset();
        MainFormTest::TearDown();
    }
    QByteArray SettingsBytes() const
    {
        QFile file(IniPath());
        // An unreadable or absent file yields an empty array, so "no file before, no file after"
        // still compares equal.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString AutostartEntry() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/autostart/Quillmate.desktop";
    }

    std::unique_ptr<TOptionsForm> Options;
};

}  // namespace

TEST_F(OptionsTest, OkWithoutChangesWritesNothing)
{
    const QByteArray before = SettingsBytes();
    Options->OKButton->click();
    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_FALSE(QFile::exists(AutostartEntry()));
}

// The autostart entry follows the option; the tray component does not.
TEST_F(OptionsTest, StartupWithWindowsWritesAndRemovesTheEntry)
{
    // The tray's state is recorded before OK, so the check below shows that the option left it
    // unchanged.
    const bool hide = Form->TrayComp->Hide();
    Options->StartupWithWindowsCheckBox->setChecked(true);
    Options->OKButton->click();
    EXPECT_TRUE(Form->Session.Settings.StartupWithWindows);
    EXPECT_EQ(Setting("Options", "StartupWithWindows"), "1");
    ASSERT_TRUE(QFile::exists(AutostartEntry()));
    TRegistry registry(SettingsDir);
    registry.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", false);
    EXPECT_EQ(registry.ReadString("Quillmate"), QCoreApplication::applicationFilePath());
    EXPECT_EQ(Form->TrayComp->Hide(), hide);

    // OK hid the dialog, so it is shown again for the second round.
    Options->show();
    Options->StartupWithWindowsCheckBox->setChecked(false);
    Options->OKButton->click();
    EXPECT_FALSE(QFile::exists(AutostartEntry()));
    EXPECT_EQ(Setting("Options", "StartupWithWindows"), "0");
}

// A birthday text that is no number applies nothing at all.
TEST_F(OptionsTest, BadBirthdayDaysApplyNothing)
{
    const QByteArray before = SettingsBytes();
    // Flipping XMinimize leaves a real pending change, which must still not reach the file when
    // the birthday text fails.
    Options->XMinimizeCheckBox->setChecked(!Form->Session.Settings.XMinimize);
    Options->RemindBirthdayEdit->setText("x");
    Options->OKButton->click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Options->isVisible());
    EXPECT_EQ(SettingsBytes(), before);

    // "-3" parses as a number, so it is accepted and stored as is. The pending XMinimize change
    // from the first round is written with it.
    Options->RemindBirthdayEdit->setText("-3");
    // An unknown theme name is stored without being checked.
    Options->ThemeComboBox->setEditText("NoSuchTheme");
    Options->MinimizeToTrayCheckBox->setChecked(!Form->Session.Settings.MinimizeToTray);
    Options->OKButton->click();
    EXPECT_EQ(Form->Session.Settings.RemindBirthday, -3);
    EXPECT_EQ(Setting("Options", "RemindBirthday"), "-3");
    EXPECT_EQ(Setting("General", "Theme"), "NoSuchTheme");
    EXPECT_EQ(Form->TrayComp->Hide(), Form->Session.Settings.MinimizeToTray);
    EXPECT_NE(Setting("Options", "XMinimize"), "<missing>");
}

// The colour applies at once, even when the dialog is then cancelled, and
// the pane keeps showing what it showed.
TEST_F(OptionsTest, TreeColourAppliesAtOnceAndStays)
{
    // The script stands in for the colour dialog's exec: it picks the colour and accepts.
    SetModalScript([](QDialog *dialog) {
        static_cast<QColorDialog *>(dialog)->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
    });
    const int32_t kind = Form->ShownKind();
    Options->TreeBackgroundButton->click();
    Options->CancelButton->click();
    EXPECT_EQ(Form->ShownKind(), kind);
    // The colour is stored with red in the low byte. Red 0x12, green 0x34 and blue 0x56 give
    // 0x563412, which is 5649426.
    EXPECT_EQ(Setting("Options", "TreeBackgroundColor"), QString::number(0x563412));
    EXPECT_EQ(Form->TreeView->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
}
