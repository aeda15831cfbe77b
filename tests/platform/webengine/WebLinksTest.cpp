// Links in a page on the browser engine: only web addresses load in the view,
// e-mail goes to the mail program through the program's opener, and no other
// scheme ever reaches the desktop's opener.
#include "platform/shell/Shell.h"
#include "platform/webengine/WebEngineView.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's handlers of the schemes a page may try.
class DesktopHandlers : public QObject {
    Q_OBJECT
public:
    DesktopHandlers()
    {
        for (const QString &scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~DesktopHandlers() override
    {
        for (const QString &scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    Q_INVOKABLE void Open(const QUrl &url) { Opened << url; }

    const QStringList Schemes{QStringLiteral("smb"), QStringLiteral("ssh"), QStringLiteral("x-tandrel-test"),
                              QStringLiteral("mailto"), QStringLiteral("file")};
    QList<QUrl> Opened;
};

class WebLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shell::SetRecorder([this](const Shell::Request &request) {
            Recorded << request.Url;
            return true;
        });
        View.resize(400, 300);
        View.show();
        // The engine starts with the first page asked for.
        View.Navigate(QUrl(QStringLiteral("about:blank")));
        Page = View.findChild<QWebEnginePage *>();
        ASSERT_NE(Page, nullptr);
    }
    void TearDown() override { Shell::SetRecorder({}); }

    // Shows a page with one link and clicks it from the page itself.
    void ClickLink(const QString &href, const QString &target = QString())
    {
        // The link covers the page, so a click anywhere follows it. The page
        // names itself once it has drawn a frame: the engine drops clicks that
        // come before.
        // It takes another once the link is pressed.
        Drawn = QStringLiteral("drawn %1").arg(++Pages);
        Pressed = QStringLiteral("pressed %1").arg(Pages);
        const QString html =
            QStringLiteral("<html><body style='margin:0' onload='requestAnimationFrame(() => requestAnimationFrame(() "
                           "=> document.title = \"%3\"))'><a id='link' href='%1' target='%2' "
                           "onmousedown='document.title = \"%4\"' "
                           "style='display:block;width:100vw;height:100vh'>link</a></body></html>")
                .arg(href.toHtmlEscaped(), target, Drawn, Pressed);
        QSignalSpy loaded(Page, &QWebEnginePage::loadFinished);
        Page->setHtml(html, QUrl(QStringLiteral("http://pages.example/")));
        ASSERT_TRUE(loaded.wait(10000)) << "the page never loaded";
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page->title() == Drawn; }, 10000)) << "the page never drew";
        // A click of the user's: the engine hands outside schemes on only
        // after a user's gesture, never after a script's click.
        auto *engine = View.findChild<QWebEngineView *>();
        ASSERT_NE(engine, nullptr);
        QWidget *surface = engine->focusProxy() ? engine->focusProxy() : engine;
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
    }

    // Waits the given time for anything to reach an opener or the view: what
    // must not come can only be waited for a set time.
    void Settle(int milliseconds = 1000) { QTest::qWait(milliseconds); }

    // The titles the page last shown takes once drawn and once its link is
    // pressed: new with each page.
    QString Drawn;
    QString Pressed;
    int Pages = 0;
    DesktopHandlers Desktop;
    QList<QUrl> Recorded;
    TWebEngineView View;
    QWebEnginePage *Page = nullptr;
};

TEST_F(WebLinksTest, OtherSchemesNeverReachTheDesktop)
{
    for (const char *link : {"smb://server/share", "ssh://host", "x-tandrel-test:run?arg=1", "file:///etc/passwd"}) {
        SCOPED_TRACE(link);
        for (const char *target : {"", "_blank"}) {
            ClickLink(QString::fromLatin1(link), QString::fromLatin1(target));
            // The click reached the link: nothing opened below is for want of it.
            ASSERT_TRUE(QTest::qWaitFor([this] { return Page->title() == Pressed; }, 10000)) << "no press came";
            Settle();
            EXPECT_TRUE(Desktop.Opened.isEmpty()) << Desktop.Opened.value(0).toString().toStdString();
            EXPECT_TRUE(Recorded.isEmpty()) << Recorded.value(0).toString().toStdString();
            Desktop.Opened.clear();
            Recorded.clear();
        }
    }
}

TEST_F(WebLinksTest, MailGoesThroughTheProgramsOpenerOnce)
{
    ClickLink(QStringLiteral("mailto:ann@example.org?subject=hi"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Recorded.isEmpty(); }, 10000));
    Settle(500);
    ASSERT_EQ(Recorded.size(), 1);
    EXPECT_EQ(Recorded[0].toEncoded(), "mailto:ann@example.org");
    EXPECT_TRUE(Desktop.Opened.isEmpty());
}

TEST_F(WebLinksTest, ALinkForANewWindowOpensInTheSameView)
{
    ClickLink(QStringLiteral("http://127.0.0.1:9/next"), QStringLiteral("_blank"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Page->requestedUrl().path() == u"/next"; }, 10000))
        << Page->requestedUrl().toString().toStdString();
    EXPECT_TRUE(Desktop.Opened.isEmpty());
}

// A link to an anchor of the page loads nothing, yet the status bar learns
// of it as of every navigation.
TEST_F(WebLinksTest, AnAnchorLinkIsANavigationToo)
{
    QSignalSpy navigations(&View, &TWebView::BeforeNavigate);
    ClickLink(QStringLiteral("#part"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&navigations] {
            for (const QList<QVariant> &navigation : navigations)
                if (navigation.value(0).toUrl().fragment() == u"part")
                    return true;
            return false;
        },
        10000));
}

}  // namespace

#include "WebLinksTest.moc"
