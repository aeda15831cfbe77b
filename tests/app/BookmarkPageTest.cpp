// The bookmark page docked in the main window, over a recording web view: a
// selected bookmark loads its address, an edited address is written when the
// page loses focus and loads on the next selection, offline nothing loads.
#include "app/MainFormFixture.h"
#include "editors/Links.h"
#include "platform/db/Table.h"
#include "platform/forms/DBControls.h"
#include "platform/shell/Internet.h"
#include "support/FakeWebView.h"
#include "support/Typing.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

namespace {

class BookmarkPageTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        SetInternetProbe([this] { return Connected; });
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n");
        Make();
        Page = std::make_unique<TLinksForm>();  // before the first showing, which docks it
        View = Views.Last;
        Form->show();
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    void TearDown() override
    {
        Page.reset();
        MainFormTest::TearDown();
        SetInternetProbe({});
    }

    // Selects another node, then the bookmark again.
    void Reselect(QTreeWidgetItem *bookmark)
    {
        Form->TreeView->Select(Form->Session.RootInfo.Node);
        View->Calls.clear();
        Form->TreeView->Select(bookmark);
    }

    FakeWebViews Views;
    bool Connected = true;
    std::unique_ptr<TLinksForm> Page;
    FakeWebView *View = nullptr;
};

TEST_F(BookmarkPageTest, SelectionLoadsTheEditedAddressOnlyWhenOnline)
{
    Form->Commands.AddBookmarkAction->trigger();
    QTreeWidgetItem *bookmark = Form->TreeView->Selected();
    ASSERT_TRUE(Page->isVisibleTo(Form.get()));
    EXPECT_EQ(Page->parentWidget(), Form->DockPanel);
    // An empty address loads nothing, and the view says so.
    const QStringList empty{"Online", "Message Nothing was opened: this bookmark has no address."};
    EXPECT_EQ(View->Calls, empty);

    // Typing does not load; leaving the page writes the address.
    Page->LinkDBEdit->setFocus();
    TypeText(Page->LinkDBEdit, QStringLiteral("example.org/docs"));
    EXPECT_EQ(DM->LinksTable.State(), db::DataSetState::Edit);
    EXPECT_EQ(View->Calls, empty);
    Form->TreeView->setFocus();
    EXPECT_EQ(DM->LinksTable.State(), db::DataSetState::Browse);
    EXPECT_EQ(DM->LinksTable.FieldByName(QStringLiteral("Link"))->AsString(), QStringLiteral("example.org/docs"));

    Reselect(bookmark);
    EXPECT_EQ(View->Calls, (QStringList{"Online", "Navigate http://example.org/docs"}));
    Connected = false;
    Reselect(bookmark);
    EXPECT_EQ(View->Calls, QStringList{"Offline"});
}

TEST_F(BookmarkPageTest, WebKeysActOnlyWhileThePageHasTheFocus)
{
    Form->Commands.AddBookmarkAction->trigger();
    View->Calls.clear();
    Form->TreeView->setFocus();
    QTest::keyClick(Form->TreeView, Qt::Key_Escape);
    QTest::keyClick(Form->TreeView, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(View->Calls.isEmpty());

    Page->DBMemo->setFocus();
    QTest::keyClick(Page->DBMemo, Qt::Key_Escape);
    QTest::keyClick(Page->DBMemo, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(View->Calls, (QStringList{"Stop", "GoBack"}));
}

}  // namespace
