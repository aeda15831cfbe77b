// The main window's start and the tip of the day.
#include "app/MainFormFixture.h"
#include "tools/Tip.h"

#include <QCoreApplication>

namespace {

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

}  // namespace
