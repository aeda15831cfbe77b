#include "tools/Tip.h"
#include "app/MainFormFixture.h"
#include "support/Files.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTextBrowser>

namespace {

class TipTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        QFile tips(ExeDir + "Tips.txt");
        ASSERT_TRUE(tips.open(QIODevice::WriteOnly));
        tips.write("[General]\nTipsCount=3\n[Tips]\nTip0=first\nTip1=second\nTip2=<b>third</b> tip\n");
        tips.close();
        Start();
        Tip = std::make_unique<TTipForm>(*Session);
    }
    void TearDown() override
    {
        Tip.reset();
        MainFormTest::TearDown();
    }
    QString Shown() const { return Tip->WebBrowser->toPlainText(); }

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
    Form->Session.Program.IniFile->WriteInteger("Options", "TipNumber", 2);
    Tip->show();
    EXPECT_EQ(Form->Session.TipWindowOpen, 1);
    EXPECT_EQ(Shown(), "third tip");  // markup rendered, not shown
    EXPECT_EQ(Setting("Options", "TipNumber"), "3");
    Tip->NextTipButton->click();
    EXPECT_EQ(Shown(), "first");
    EXPECT_EQ(Setting("Options", "TipNumber"), "1");
    Tip->close();
    EXPECT_EQ(Form->Session.TipWindowOpen, 0);
}

// The count a tips file states is trusted no further than the tips it holds:
// past them the counter starts again at the first tip, never at an empty one.
TEST_F(TipTest, ACountBeyondTheTipsHeldWrapsAtTheTipsHeld)
{
    ASSERT_TRUE(
        WriteFileBytes(ExeDir + "Tips.txt", "[General]\nTipsCount=2000000000\n[Tips]\nTip0=first\nTip1=second\n"));
    Form->Session.Program.IniFile->WriteInteger("Options", "TipNumber", 7);
    Tip->show();
    EXPECT_EQ(Shown(), "first");
    EXPECT_EQ(Setting("Options", "TipNumber"), "1");
}

// Only OK stores the start-up choice, and only when it changed.
TEST_F(TipTest, StartupChoiceStoredByOkOnly)
{
    Form->Session.Settings.ShowTipsOnStartup = true;
    Tip->show();
    Tip->ShowTipsOnStartupCheckBox->setChecked(false);
    Tip->close();
    EXPECT_EQ(Setting("Options", "ShowTipsOnStartup"), "<missing>");

    Tip->show();
    EXPECT_TRUE(Tip->ShowTipsOnStartupCheckBox->isChecked());
    Tip->ShowTipsOnStartupCheckBox->setChecked(false);
    Tip->OKButton->click();
    EXPECT_FALSE(Tip->isVisible());
    EXPECT_FALSE(Form->Session.Settings.ShowTipsOnStartup);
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

// Without a tip to show, the start shows no tip window, whatever the setting.
TEST_F(MainFormTest, TheStartShowsTheTipWindowOnlyWhenTheTipsFileHoldsATip)
{
    const struct {
        const char *File;  // null: no file
        bool Shown;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"[General]\nTipsCount=2\n[Tips]\nTip0=\nTip1=  \n", false},
        {"[General]\nTipsCount=1\n[Tips]\nTip0=A tip\n", true},
        {"[General]\nTipsCount=2000000000\n[Tips]\nTip0=\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File ? c.File : "no file");
        QFile::remove(ExeDir + "Tips.txt");
        if (c.File) {
            QFile tips(ExeDir + "Tips.txt");
            ASSERT_TRUE(tips.open(QIODevice::WriteOnly));
            tips.write(c.File);
        }
        WriteSettings("[Options]\nShowTipsOnStartup=1\n");
        bool tipShown = false;
        SetModalScript([&tipShown](QDialog *dialog) {
            tipShown = tipShown || dialog == TipForm;
            return int(QDialog::Accepted);
        });
        Make();
        auto tip = std::make_unique<TTipForm>(*Session);
        TipForm = tip.get();
        Form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(tipShown, c.Shown);
        Form.reset();
        TipForm = nullptr;
        tip.reset();
    }
}
