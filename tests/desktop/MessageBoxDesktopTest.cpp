// Message boxes on a desktop: the window manager shows their whole caption.
#include "desktop/DesktopFixture.h"
#include "platform/forms/Dialogs.h"

#include <QMessageBox>

namespace {

TEST_F(DesktopTest, AShortMessageLeavesRoomForItsWholeCaption)
{
    StartWith({});
    SetMessageScript({});  // the real box
    int width = 0, needed = 0;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        if (QTest::qWaitFor([box] { return HasFrame(box); }, 20000)) {
            // The caption in bold beside an icon and three buttons, each
            // about as wide as the title bar is high, and the gaps between.
            const int bar = WindowFrameMargins(box).top();
            QFont font = box->font();
            font.setBold(true);
            needed = QFontMetrics(font).horizontalAdvance(box->windowTitle()) + 6 * bar;
            width = WindowFrameGeometry(box).width();
        }
        box->accept();
    });
    MessageDlg(QStringLiteral("Access denied"), QStringLiteral("Warning"), TMsgDlgType::mtWarning, mbOK);
    ASSERT_GT(needed, 0) << "the box never got its frame";
    EXPECT_GE(width, needed);
}

}  // namespace
