// Where the main window comes back at the next start: where its frame is, as
// the window manager draws it.
#include "desktop/DesktopFixture.h"
#include "platform/forms/WindowFrame.h"

namespace {

TEST_F(DesktopTest, TheMainWindowsPlaceIsWhereItsFrameIs)
{
    StartWith({});
    const QMargins changed = WindowFrameMargins(Form.get()) + QMargins(3, 17, 3, 3);
    ChangeFrameInPlace(Form.get(), changed);
    ASSERT_TRUE(QTest::qWaitFor([this, changed] { return WindowFrameMargins(Form.get()) == changed; }, 10000));
    ASSERT_NE(Form->frameGeometry(), WindowFrameGeometry(Form.get())) << "Qt's widget followed the frame after all";

    TMainFormProbe{*Form}.WritePlacement();
    const QPoint corner = Form->geometry().topLeft() - QPoint(changed.left(), changed.top());
    TIniFile &settings = *Form->Session.Program.IniFile;
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), -1), corner.x());
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), -1), corner.y());
}

}  // namespace
