// The editor pane beside the tree, which starts closed: nothing is typed into
// it unseen, and it opens by keyboard and by mouse.
#include "desktop/DesktopFixture.h"

#include "store/Datamodule.h"

#include <QLineEdit>
#include <QSplitterHandle>

namespace {

class PaneDesktopTest : public DesktopTest {
protected:
    int PaneWidth() const { return Form->Splitter->sizes().value(1); }

    void TypeIntoFocus(const QString &text)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, text);
    }
};

TEST_F(PaneDesktopTest, TabbingFromTheTreeIntoTheClosedPaneShowsWhatIsTyped)
{
    StartWith({});
    ASSERT_EQ(PaneWidth(), 0);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
    Form->Commands.AddContactAction->trigger();
    Settle();
    Form->TreeView->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Form->TreeView; }, 5000));
    for (int tab = 0; tab < 4; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeIntoFocus(QStringLiteral("Ghost"));
    Settle();
    Snap("pane-after-tabs");

    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    if (Form->DockPanel->isAncestorOf(focus)) {
        // The pane opened as the focus went in: the control is seen whole.
        EXPECT_GE(PaneWidth(), Form->DockPanel->minimumSizeHint().width());
        EXPECT_EQ(focus->visibleRegion().boundingRect(), focus->rect());
        if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
            EXPECT_TRUE(edit->text().contains(QStringLiteral("Ghost")));
        }
    } else {
        EXPECT_EQ(PaneWidth(), 0);
    }
    // Whatever the card stored is in a control the user can see.
    const QString stored = DM->ContactsTable.FieldByName(QStringLiteral("FirstName"))->AsString();
    if (stored.contains(QStringLiteral("Ghost"))) {
        EXPECT_GT(PaneWidth(), 0);
    }
}

TEST_F(PaneDesktopTest, TheClosedPanesHandleIsGrabbedInsideTheWindow)
{
    StartWith({});
    ASSERT_EQ(PaneWidth(), 0);
    // A press a few pixels inside the window's right edge, away from where
    // the window manager's resize grip sits.
    const QPoint inside(Form->Splitter->width() - 6, Form->Splitter->height() / 2);
    QWidget *pressed = Form->Splitter->childAt(inside);
    ASSERT_TRUE(qobject_cast<QSplitterHandle *>(pressed)) << (pressed ? pressed->metaObject()->className() : "nothing");
    const QPoint from = pressed->mapFrom(Form->Splitter, inside);
    const QPoint to = pressed->mapFrom(Form->Splitter, QPoint(Form->Splitter->width() / 2, inside.y()));
    QTest::mousePress(pressed, Qt::LeftButton, {}, from);
    QTest::mouseMove(pressed, to);
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, to);
    EXPECT_GE(PaneWidth(), Form->DockPanel->minimumSizeHint().width());
}

}  // namespace
