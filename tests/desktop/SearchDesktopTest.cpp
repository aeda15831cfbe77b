// The search window on a desktop: opened with its shortcut, run with Enter,
// a result opened with a double click.
#include "desktop/DesktopFixture.h"
#include "tools/Search.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

class SearchDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        delete SearchForm;
        DesktopTest::TearDown();
    }
};

TEST_F(SearchDesktopTest, CtrlFOpensTheSearchEnterFindsAndADoubleClickOpensTheMatch)
{
    new TSearchForm;
    StartWith({{"Ann Lee", {{"FirstName", "Ann"}, {"LastName", "Lee"}, {"PersonalCity", "Leeds"}}},
               {"Bob Stone", {{"FirstName", "Bob"}, {"LastName", "Stone"}}},
               {"Lee Harper", {{"FirstName", "Lee"}, {"LastName", "Harper"}, {"Nickname", "Leeroy"}}}});
    DragPaneOpen(200);
    // A shortcut reaches only the active window: wait until the manager made it so.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(SearchForm));
    ASSERT_TRUE(QTest::qWaitFor([] { return HasFrame(SearchForm) && SearchForm->isActiveWindow(); }, 20000));

    QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("lee"));
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return);
    QStringList titles;
    for (int i = 0; i < SearchForm->ListView->topLevelItemCount(); ++i)
        titles.append(SearchForm->ListView->topLevelItem(i)->text(0));
    EXPECT_EQ(titles, (QStringList{"Ann Lee", "Lee Harper", "Ann Lee", "Ann Lee", "Lee Harper", "Lee Harper"}));
    Snap("search-results");

    // Ann's city, on the Home page.
    QTreeWidget *list = SearchForm->ListView;
    const QRect row = list->visualItemRect(list->topLevelItem(3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([] { return !SearchForm->isVisible(); }, 20000));
    EXPECT_EQ(Form->TreeView->Selected()->text(0), QStringLiteral("Ann Lee"));
    EXPECT_EQ(Card().PageControl->currentWidget(), Card().PersonalTabSheet);
    EXPECT_EQ(Card().PersonalCityDBEdit->selectedText(), QStringLiteral("Lee"));
    Snap("search-opened");
}

}  // namespace
