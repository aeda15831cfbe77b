#include "tools/Tip.h"
#include "app/Session.h"
#include "platform/ini/IniFile.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tip window on a session of its own: a program folder with a tips file
// and a settings file, no main window.
class TipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ExeDir = Dir.filePath(QStringLiteral("program/"));
        ASSERT_TRUE(QDir().mkpath(ExeDir));
        ASSERT_TRUE(WriteFileBytes(ExeDir + "Tips.txt",
                                   "[General]\nTipsCount=3\n[Tips]\nTip0=first\nTip1=second\nTip2=<b>third</b> tip\n"));
        Session.Program.ExeDir = ExeDir;
        Session.Program.IniFile = std::make_unique<TIniFile>(IniPath());
        Tip = std::make_unique<TTipForm>(Session);
    }

    QString IniPath() const { return Dir.filePath(QStringLiteral("Tandrel.ini")); }
    QString Setting(const char *section, const char *key) const
    {
        return TIniFile(IniPath()).ReadString(QString::fromLatin1(section), QString::fromLatin1(key),
                                              QStringLiteral("<missing>"));
    }
    QString Shown() const { return Tip->WebBrowser->toPlainText(); }

    QTemporaryDir Dir;
    QString ExeDir;
    TSession Session;
    std::unique_ptr<TTipForm> Tip;
};

}  // namespace

TEST(TipToShowTest, CounterWrapsToTheFirstTip)
{
    const struct {
        int stored, count, shown;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-5, 3, 0}, {0, 0, 0}, {7, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TipToShow(c.stored, c.count), c.shown) << c.stored << " of " << c.count;
}

TEST_F(TipTest, EachShowingAndNextTipAdvanceTheCounter)
{
    Session.Program.IniFile->WriteInteger("Options", "TipNumber", 2);
    Tip->show();
    EXPECT_EQ(Session.TipWindowOpen, 1);
    EXPECT_EQ(Shown(), "third tip");  // markup rendered, not shown
    EXPECT_EQ(Setting("Options", "TipNumber"), "3");
    Tip->NextTipButton->click();
    EXPECT_EQ(Shown(), "first");
    EXPECT_EQ(Setting("Options", "TipNumber"), "1");
    Tip->close();
    EXPECT_EQ(Session.TipWindowOpen, 0);
}

// The count a tips file states is trusted no further than the tips it holds:
// past them the counter starts again at the first tip, never at an empty one.
TEST_F(TipTest, ACountBeyondTheTipsHeldWrapsAtTheTipsHeld)
{
    ASSERT_TRUE(
        WriteFileBytes(ExeDir + "Tips.txt", "[General]\nTipsCount=2000000000\n[Tips]\nTip0=first\nTip1=second\n"));
    Session.Program.IniFile->WriteInteger("Options", "TipNumber", 7);
    Tip->show();
    EXPECT_EQ(Shown(), "first");
    EXPECT_EQ(Setting("Options", "TipNumber"), "1");
}

// Only OK stores the start-up choice, and only when it changed.
TEST_F(TipTest, StartupChoiceStoredByOkOnly)
{
    Session.Settings.ShowTipsOnStartup = true;
    Tip->show();
    Tip->ShowTipsOnStartupCheckBox->setChecked(false);
    Tip->close();
    EXPECT_EQ(Setting("Options", "ShowTipsOnStartup"), "<missing>");

    Tip->show();
    EXPECT_TRUE(Tip->ShowTipsOnStartupCheckBox->isChecked());
    Tip->ShowTipsOnStartupCheckBox->setChecked(false);
    Tip->OKButton->click();
    EXPECT_FALSE(Tip->isVisible());
    EXPECT_FALSE(Session.Settings.ShowTipsOnStartup);
    EXPECT_EQ(Setting("Options", "ShowTipsOnStartup"), "0");
}

// The tips that ship: as many as the count says, none empty.
TEST(ShippedTipsTest, EveryCountedTipIsThere)
{
    const TIniFile tips(QStringLiteral(TANDREL_DATA_DIR "/Tips.txt"));
    const int count = tips.ReadInteger("General", "TipsCount", 0);
    EXPECT_GE(count, 15);
    for (int i = 0; i < count; ++i)
        EXPECT_FALSE(tips.ReadString("Tips", QStringLiteral("Tip%1").arg(i), {}).isEmpty()) << i;
    EXPECT_FALSE(tips.ValueExists("Tips", QStringLiteral("Tip%1").arg(count)));
}
