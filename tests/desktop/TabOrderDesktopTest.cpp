// The keyboard route through the forms laid out in Designer files: Tab and
// Shift+Tab visit the controls in the order the windows have always had, on
// every page. A form edited in Designer loses its tab stops silently.
#include "desktop/DesktopFixture.h"
#include "editors/Properties.h"
#include "support/FakeMainWindow.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Search.h"

#include <QTabBar>
#include <QTabWidget>
#include <memory>
#include <vector>

namespace {

struct TabRoute {
    const char *Window;
    const char *Page;  // the page shown, on a window with pages
    // The controls Tab visits from the first one; Shift+Tab visits them
    // backwards and comes round to the first again. The page tabs are named
    // after the tab widget.
    std::vector<const char *> Stops;
};

const TabRoute Routes[] = {
    {"SearchForm", nullptr, {"TextToFindEdit", "FindButton", "CloseButton", "ListView"}},
    // OK comes straight after the page tabs; Tab in the comment is typed.
    {"PropertiesForm", "GeneralTabSheet", {"PageControl", "OKButton", "TitleEdit", "CommentDBMemo"}},
    {"PropertiesForm", "SecurityTabSheet", {"PageControl", "OKButton", "PasswordEdit", "ConfirmEdit"}},
    {"PropertiesForm", "AttachmentTabSheet", {"PageControl", "OKButton", "FileDBEdit"}},
    {"ImportOutlookContactsForm",
     nullptr,
     {"InputListBox", "OutputListBox", "PairListBox", "AddButton", "DeleteButton", "AutoButton", "OKButton",
      "CancelButton"}},
};

class TabOrderDesktopTest : public DesktopTest {
protected:
    std::unique_ptr<QWidget> MakeWindow(const QString &name)
    {
        if (name == QLatin1String("SearchForm"))
            return std::make_unique<TSearchForm>(Alone, MainWindow);
        if (name == QLatin1String("PropertiesForm"))
            return std::make_unique<TPropertiesForm>(Alone, MainWindow);
        return std::make_unique<TImportOutlookContactsForm>();
    }

    // The focused control's name; the page tabs answer for their tab widget.
    static std::string FocusName()
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return "(none)";
        if (qobject_cast<const QTabBar *>(focus) && qobject_cast<const QTabWidget *>(focus->parentWidget()))
            return focus->parentWidget()->objectName().toStdString();
        return focus->objectName().toStdString();
    }

    static bool FocusOn(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor(
            [control] {
                return QApplication::focusWidget() == control->focusProxy() || QApplication::focusWidget() == control;
            },
            5000);
    }

    static void Press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key);
    }

    // The windows are made on their own, with no main window behind them.
    TSession Alone;
    FakeMainWindow MainWindow;
};

}  // namespace

TEST_F(TabOrderDesktopTest, TabAndShiftTabVisitTheControlsInTheirOrderOnEveryPage)
{
    for (const TabRoute &route : Routes) {
        SCOPED_TRACE(std::string(route.Window) + " " + (route.Page ? route.Page : ""));
        const std::unique_ptr<QWidget> window = MakeWindow(QString::fromLatin1(route.Window));
        ASSERT_EQ(window->objectName(), route.Window);
        if (route.Page) {
            auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl"));
            ASSERT_TRUE(pages);
            pages->setCurrentWidget(window->findChild<QWidget *>(QLatin1String(route.Page)));
        }
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
        auto *first = window->findChild<QWidget *>(QLatin1String(route.Stops.front()));
        ASSERT_TRUE(first);

        ASSERT_TRUE(FocusOn(first));
        for (size_t stop = 1; stop < route.Stops.size(); ++stop) {
            Press(Qt::Key_Tab);
            EXPECT_EQ(FocusName(), route.Stops[stop]) << "Tab number " << stop;
        }
        ASSERT_TRUE(FocusOn(first));
        for (size_t back = 1; back <= route.Stops.size(); ++back) {
            Press(Qt::Key_Backtab);
            EXPECT_EQ(FocusName(), route.Stops[(route.Stops.size() - back) % route.Stops.size()])
                << "Shift+Tab number " << back;
        }
        window->hide();
    }
}
