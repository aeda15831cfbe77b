#pragma once

// The program's windows on a real X server with a window manager (Xvfb and
// openbox, see support/under-window-manager.sh): frames, placement, focus,
// pop-ups and the caption the user reads exist only there. Headless, every
// test here skips itself.
#include "app/Main.h"
#include "app/MainFormFixture.h"
#include "editors/Contacts.h"
#include "editors/Photo.h"
#include "editors/ui_Contacts.h"
#include "platform/db/Connection.h"
#include "platform/forms/WindowFrame.h"
#include "store/Schema.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

// The caption the window manager was given for a window, as it shows it.
QString ShownCaption(const QWidget *window);

// Announces a frame of another size for a framed window without moving it,
// as a window manager does when its theme changes, or as when Qt read the
// frame before the manager had made it: Qt's widget keeps the frame it knew,
// since no move or resize tells it otherwise.
void ChangeFrameInPlace(const QWidget *window, QMargins frame);

// How long a modal window may take to show, and to go once the test has
// acted on it: generous for a loaded machine, short beside the run's timeout.
inline constexpr int ModalDeadlineMs = 10000;

// Waits for the next modal window that match accepts and runs act on it,
// inside that window's own event loop. A window that never shows, an action
// that does not finish, or a window still open after the action all fail the
// test by the deadline, naming the window; the window is closed so that the
// loop the test sits in returns and the run goes on.
class ModalWaiter : public QObject {
public:
    ModalWaiter(const char *typeName, std::function<bool(QWidget *)> match, std::function<void(QWidget *)> act,
                QString what);

    // A modal window nobody waits for fails the test once it has stayed open
    // twice the deadline; between tests, every waiter whose window never
    // showed fails the test and goes.
    static void StartWatchdog();
    static void EndOfTest();

private:
    enum class TState { Waiting, Acting, Acted };
    void Tick();
    void Fail(const QString &message, QWidget *close);
    void Finish();

    const char *TypeName;
    std::function<bool(QWidget *)> Match;
    std::function<void(QWidget *)> Act;
    QString What;
    TState State = TState::Waiting;
    QPointer<QWidget> Window;
    QElapsedTimer Clock;
    QTimer Timer;
};

template <class T> void WhenModal(std::function<void(T *)> act, const QString &what = {})
{
    new ModalWaiter(
        T::staticMetaObject.className(), [](QWidget *window) { return qobject_cast<T *>(window) != nullptr; },
        [act](QWidget *window) { act(static_cast<T *>(window)); }, what);
}

// A contact item at the top of the tree with these Contacts columns.
struct Person {
    const char *Title;
    std::vector<std::pair<const char *, QVariant>> Columns;
};

class DesktopTest : public MainFormTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager";
        MainFormTest::SetUp();
        TMainForm::ProgramFolderOverride = QStringLiteral(TANDREL_DATA_DIR "/");  // the icons as installed
        SetModalScript({});  // modal windows are real here, driven by the test
        ModalWaiter::StartWatchdog();
    }

    void TearDown() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        ModalWaiter::EndOfTest();
        delete PhotoForm;
        PhotoForm = nullptr;
        delete ContactsForm;
        MainFormTest::TearDown();
    }

    // The default database of a first run, made beforehand with these rows.
    void StartWith(const std::vector<Person> &people)
    {
        QDir().mkpath(SettingsDir);
        const QString path = SettingsDir + QStringLiteral("sample.mdb");
        {
            TDM maker;
            CreateDatabaseFile(maker.TempConnection, maker.TempCommand, path, QStringLiteral("Tandrel"));
        }
        db::Connection writer;
        writer.SetConnectionString(DatabaseConnectionString(path));
        writer.SetKey(QStringLiteral("Tandrel"));
        writer.Open();
        int id = 1000;
        for (const Person &person : people) {
            ++id;
            writer.Execute(
                QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, LinkID) VALUES (?, 0, ?, ?, ?)"),
                {id, int(ikContact), QString::fromUtf8(person.Title), id});
            writer.Execute(QStringLiteral("INSERT INTO Contacts (ID, OwnerID) VALUES (?, ?)"), {id, id});
            for (const auto &[column, value] : person.Columns)
                writer.Execute(QStringLiteral("UPDATE Contacts SET %1 = ? WHERE ID = ?").arg(QLatin1String(column)),
                               {value, id});
        }
        writer.Close();

        Make();
        new TContactsForm(*Session, *Form);
        new TPhotoForm(*Form);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return HasFrame(Form.get()); }, 20000))
            << "no window manager framed the window";
    }

    // Runs what is posted and pending (layouts, resizes), which a switch of
    // page or a shown window leaves behind; no timing is involved.
    static void Settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static bool HasFrame(const QWidget *window) { return !WindowFrameMargins(window).isNull(); }

    // Drags the splitter between the tree and the pane to x, as a user does.
    void DragPaneOpen(int x)
    {
        QSplitterHandle *handle = Form->Splitter->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, handle->mapFromGlobal(Form->Splitter->mapToGlobal(QPoint(x, grip.y()))));
        QTest::mouseRelease(handle, Qt::LeftButton, {},
                            handle->mapFromGlobal(Form->Splitter->mapToGlobal(QPoint(x, grip.y()))));
        // The splitter moves at once; the layouts it asks for are posted.
        Settle();
    }

    // Clicks a tree node as the user does.
    void ClickNode(const QString &caption)
    {
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(Form->TreeView); *it && !node; ++it)
            if ((*it)->text(0) == caption)
                node = *it;
        ASSERT_TRUE(node) << caption.toStdString();
        Form->TreeView->scrollToItem(node);
        QTest::mouseClick(Form->TreeView->viewport(), Qt::LeftButton, {},
                          Form->TreeView->visualItemRect(node).center());
        Settle();
    }

    Ui::TContactsForm &Card() { return ContactsForm->ui(); }

    // With TANDREL_SCREENSHOTS set to a folder, the whole screen as the user
    // sees it is saved there under name, for a person to look at.
    static void Snap(const char *name)
    {
        const QByteArray folder = qgetenv("TANDREL_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // Only for a person's eyes: a set pause lets the last paint and the
        // manager's frame reach the screen.
        QTest::qWait(150);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                                                             QLatin1String(name) + QStringLiteral(".png"));
    }
};
