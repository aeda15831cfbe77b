// A user at the real program, for the tests of the end of the desktop
// session: the program's own windows, signal handling and event loop, with
// the user's steps scripted as keys. The first argument names the steps:
//   calendar  opens the calendar, adds an appointment and types its text;
//   birthday  types into the birthday window that comes up at the start;
//   lockedbirthday  says what the birthday window shows ("shows: ...") and
//             leaves it open;
//   options   opens the Options window and leaves it open;
//   password  types into the password prompt of the item selected at the start;
//   paraborder types into the card's note, then opens Paragraph Borders and
//             leaves it open;
//   notefind  types into the card's note, then presses Ctrl+F there and types
//             into the note's Find;
//   cardnote  types into the card's note and stays there;
//   properties  types a title into the properties of the item selected at the start;
//   propertiesok  types a title into those properties and closes them with OK;
//   import    chooses a file of contacts and leaves the import window open;
//   importhold  chooses a file of contacts, imports it and holds the import
//             at its first record until the session ends;
//   cardfails types into the card of the contact selected at the start, and
//             from then on every write to the database file fails;
//   compress, backuphold, restore  runs the command (backup into ~/backup.zip,
//             restore from it) and holds the work at its first step until
//             the session ends;
//   search    searches for "harbour" and is ready once the scan is under way.
// "ready" is printed once the user is in the middle of typing, and every
// message box is printed ("message: ...") instead of shown.
#include "app/Birthday.h"
#include "app/Main.h"
#include "app/TreeView.h"
#include "app/Windows.h"
#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/Photo.h"
#include "editors/Properties.h"
#include "editors/RichEditActions.h"
#include "editors/RichEditDialogs.h"
#include "editors/ui_Contacts.h"
#include "platform/core/StopRequest.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/planner/Planner.h"
#include "support/Faults.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Options.h"
#include "tools/Search.h"
#include "tools/Tip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

void Say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Calls step every 20 ms until it returns true; gives up after 30 seconds.
void Until(std::function<bool()> step)
{
    auto *timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, step] {
        if (step() || ++*ticks > 1500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void TypeIntoTheCalendar()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !AlarmsForm)
            return false;
        if (!AlarmsForm->isVisible())
            MainForm->Commands.CalendarAction->trigger();
        if (!AlarmsForm->isActiveWindow())
            return false;
        TDBPlanner *planner = AlarmsForm->DBPlanner;
        planner->setFocus();
        planner->SelectCells(0, 20, 22);
        QTest::keyClick(planner, Qt::Key_Insert);
        if (!planner->InplaceEditor())
            return false;
        QTest::keyClicks(planner->InplaceEditor(), QStringLiteral("Typed at logout"));
        Say(QStringLiteral("ready"));
        return true;
    });
}

// Once a modal window of type T is up and active, types text into the
// control field picks in it (none: types nothing), then says it is ready.
template <class T> void TypeIntoModal(std::function<QWidget *(T *)> field, const QString &text)
{
    Until([field, text] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window || !window->isActiveWindow())
            return false;
        if (QWidget *control = field(window)) {
            control->setFocus();
            QTest::keyClicks(control, text);
        }
        Say(QStringLiteral("ready"));
        return true;
    });
}

void OpenTheOptions()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible())
            return false;
        TypeIntoModal<TOptionsForm>([](TOptionsForm *) { return nullptr; }, QString());
        // From the loop, as a menu command comes: the window runs a loop of its own.
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.OptionsAction->trigger(); });
        return true;
    });
}

// Types into the note of the card shown at the start; null while no card shows.
TDBRichEdit *TypedIntoTheCardsNote()
{
    if (!MainForm || !MainForm->isVisible() || !ContactsForm || !ContactsForm->isVisible())
        return nullptr;
    ContactsForm->ui().PageControl->setCurrentWidget(ContactsForm->ui().CommentTabSheet);
    TDBRichEdit *note = ContactsForm->ui().DBRichViewEdit;
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Typed at logout"));
    return note;
}

void TypeIntoTheCardsNoteAndStay()
{
    Until([] {
        if (!TypedIntoTheCardsNote())
            return false;
        Say(QStringLiteral("ready"));
        return true;
    });
}

void BorderTheCardsNote()
{
    Until([] {
        if (!TypedIntoTheCardsNote())
            return false;
        TypeIntoModal<TParagraphBorderForm>([](TParagraphBorderForm *) { return nullptr; }, QString());
        QTimer::singleShot(0, ContactsForm, [] {
            ContactsForm->RichViewActions->Action(QStringLiteral("rvActionParaBorder"))->trigger();
        });
        return true;
    });
}

void FindInTheCardsNote()
{
    Until([] {
        TDBRichEdit *note = TypedIntoTheCardsNote();
        if (!note)
            return false;
        TypeIntoModal<QInputDialog>([](QInputDialog *window) { return window->findChild<QLineEdit *>(); },
                                    QStringLiteral("logout"));
        QTimer::singleShot(0, note, [note] { QTest::keyClick(note, Qt::Key_F, Qt::ControlModifier); });
        return true;
    });
}

// View Photo on the card of the contact the start shows.
void OpenThePhotoViewer()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !ContactsForm || !ContactsForm->isVisible())
            return false;
        TypeIntoModal<TPhotoForm>([](TPhotoForm *) { return nullptr; }, QString());
        QTimer::singleShot(0, ContactsForm, [] { ContactsForm->ViewPhotoAction->trigger(); });
        return true;
    });
}

void OpenTheProperties()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->TreeView->Selected())
            return false;
        TypeIntoModal<TPropertiesForm>([](TPropertiesForm *window) { return window->TitleEdit; },
                                       QStringLiteral(" typed at logout"));
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.PropertiesAction->trigger(); });
        return true;
    });
}

void ConfirmTheProperties()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->TreeView->Selected())
            return false;
        auto confirmed = std::make_shared<bool>(false);
        Until([confirmed] {
            if (*confirmed) {
                if (QApplication::activeModalWidget())
                    return false;
                Say(QStringLiteral("ready"));
                return true;
            }
            auto *window = qobject_cast<TPropertiesForm *>(QApplication::activeModalWidget());
            if (!window || !window->isActiveWindow())
                return false;
            window->TitleEdit->setFocus();
            QTest::keyClicks(window->TitleEdit, QStringLiteral(" confirmed"));
            QTest::mouseClick(window->OKButton, Qt::LeftButton);
            *confirmed = true;
            return false;
        });
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.PropertiesAction->trigger(); });
        return true;
    });
}

// The file dialog of Backup is made the first time it is wanted.
void OpenTheBackupDialog()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->Session.DatabaseOpen)
            return false;
        TypeIntoModal<QFileDialog>([](QFileDialog *) { return nullptr; }, QString());
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.BackupAction->trigger(); });
        return true;
    });
}

// Picks path in the file dialog, through its own interface as a user does.
void Answer(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    // selectFile leaves a focused name box alone: the name goes there too.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    static_cast<QDialog *>(dialog)->accept();  // as its Open or Save button does
}

// Answers the file dialogs with path, through the dialog's own interface as
// a user picks a file, until a window of type T is up; then tells of it, and
// says it is ready.
template <class T> void AnswerFilesWithThenWaitFor(const QString &path, std::function<void(T *)> tell = {})
{
    auto answered = std::make_shared<bool>(false);
    Until([path, answered, tell] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            Answer(dialog, path);
            *answered = true;
            return false;
        }
        auto *window = qobject_cast<T *>(modal);
        if (!*answered || !window || !window->isVisible())
            return false;
        if (tell)
            tell(window);
        else
            Say(QStringLiteral("ready"));
        return true;
    });
}

void HoldTheWorkUntilTheSessionEnds(bool loopRuns);

// Chooses a file of contacts and, once the import window is up, tells it
// (by default: says it is ready).
void ImportAFile(std::function<void(TImportOutlookContactsForm *)> tell = {})
{
    const QString path = QDir::home().filePath(QStringLiteral("contacts.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("First Name,Last Name\nAda,Lovelace\nCharles,Babbage\n");
    file.close();
    Until([path, tell] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->Session.DatabaseOpen)
            return false;
        // Nothing is typed into the import window, so it needs only to be
        // up, not active.
        AnswerFilesWithThenWaitFor<TImportOutlookContactsForm>(path, tell);
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.ImportOutlookContactsAction->trigger(); });
        return true;
    });
}

// The import runs and is held at its first record until the session ends;
// the loop then runs once, as the import's window lets it, so the end of
// the session comes while the import is still under way.
void ImportAndHold()
{
    HoldTheWorkUntilTheSessionEnds(true);
    ImportAFile([](TImportOutlookContactsForm *window) {
        // From the loop, as a click comes: the import runs inside it.
        QTimer::singleShot(0, window, [window] {
            window->AutoButton->click();
            window->OKButton->click();
        });
    });
}

// A backup into a folder that is not there fails, with the database closed
// for it while the real box says so.
void BackUpIntoAMissingFolder()
{
    SetMessageScript({});
    const QString archive = QDir::home().filePath(QStringLiteral("no such folder/backup.zip"));
    Until([archive] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->Session.DatabaseOpen)
            return false;
        AnswerFilesWithThenWaitFor<QMessageBox>(archive, [](QMessageBox *box) {
            Say(QStringLiteral("box: ") + box->text().replace(u'\n', u' '));
            Say(QStringLiteral("ready"));
        });
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.BackupAction->trigger(); });
        return true;
    });
}

// The disk is full by the time the session ends: the card's edit cannot be
// stored.
void TypeIntoTheCardOnAFullDisk()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !ContactsForm || !ContactsForm->isVisible())
            return false;
        TDBEdit *name = ContactsForm->ui().FirstNameDBEdit;
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral(" typed at logout"));
        static SqliteWriteFault fault("sample.mdb", 0, SqliteWriteFault::Fail);
        Say(QStringLiteral("ready"));
        return true;
    });
}

// Long work, held at its first look at the stop request until the session
// ends: the end comes in the middle of the work, whatever its speed. Work
// that lets the loop run as it goes sees the end of the session there.
void HoldTheWorkUntilTheSessionEnds(bool loopRuns)
{
    StopRequest::SetCheckObserver([loopRuns] {
        static bool held = false;
        if (held)
            return;
        held = true;
        Say(QStringLiteral("ready"));
        QElapsedTimer clock;
        clock.start();
        while (!TApplication::SessionEnding() && clock.elapsed() < 30000)
            QThread::msleep(1);
        if (loopRuns)
            QApplication::processEvents();
    });
}

// Runs a command on the open database; its file dialog, if any, is answered
// with file.
void RunAndHold(TAction *TMainCommands::*command, const QString &file)
{
    HoldTheWorkUntilTheSessionEnds(false);
    Until([command, file] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->Session.DatabaseOpen)
            return false;
        if (!file.isEmpty())
            Until([file] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (dialog)
                    Answer(dialog, file);
                return dialog != nullptr;
            });
        QTimer::singleShot(0, MainForm, [command] { (MainForm->Commands.*command)->trigger(); });
        return true;
    });
}

void SearchAtLength()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->Session.DatabaseOpen || !SearchForm)
            return false;
        if (!SearchForm->isVisible())
            MainForm->Commands.FindAction->trigger();
        if (!SearchForm->isActiveWindow())
            return false;
        // The bar moves only from within the scan.
        QObject::connect(SearchForm->ProgressBar, &QProgressBar::valueChanged, SearchForm, [](int done) {
            static bool said = false;
            if (done > 0 && !said) {
                said = true;
                Say(QStringLiteral("ready"));
            }
        });
        QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("harbour"));
        QTimer::singleShot(0, SearchForm, [] { QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return); });
        return true;
    });
}

}  // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Tandrel"));
    TApplication::setOrganizationName(QStringLiteral("Corvessa Software"));
    SetMessageScript([](const TMessageRecord &record) {
        Say(QStringLiteral("message: ") + record.Text);
        return int(mbOK);
    });
    const QByteArray steps = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (steps == "calendar")
        TypeIntoTheCalendar();
    else if (steps == "birthday")
        TypeIntoModal<TBirthdayForm>([](TBirthdayForm *window) { return window->GeneralDBRichViewEdit; },
                                     QStringLiteral(" Typed at logout"));
    else if (steps == "lockedbirthday")
        TypeIntoModal<TBirthdayForm>(
            [](TBirthdayForm *window) {
                Say(QStringLiteral("shows: ") + window->FirstNameDBEdit->text() + u'|' +
                    window->LastNameDBEdit->text());
                return nullptr;
            },
            QString());
    else if (steps == "options")
        OpenTheOptions();
    else if (steps == "paraborder")
        BorderTheCardsNote();
    else if (steps == "notefind")
        FindInTheCardsNote();
    else if (steps == "cardnote")
        TypeIntoTheCardsNoteAndStay();
    else if (steps == "password")
        TypeIntoModal<TPasswordForm>([](TPasswordForm *window) { return window->PasswordEdit; },
                                     QStringLiteral("a guess"));
    else if (steps == "properties")
        OpenTheProperties();
    else if (steps == "photo")
        OpenThePhotoViewer();
    else if (steps == "tip") {
        // The program folder as built, with the tips file the start shows.
        TMainForm::ProgramFolderOverride = QStringLiteral(TANDREL_DATA_DIR "/");
        TypeIntoModal<TTipForm>([](TTipForm *) { return nullptr; }, QString());
    } else if (steps == "propertiesok")
        ConfirmTheProperties();
    else if (steps == "import")
        ImportAFile();
    else if (steps == "backup")
        OpenTheBackupDialog();
    else if (steps == "search")
        SearchAtLength();
    else if (steps == "backupfails")
        BackUpIntoAMissingFolder();
    else if (steps == "importhold")
        ImportAndHold();
    else if (steps == "cardfails")
        TypeIntoTheCardOnAFullDisk();
    else if (steps == "compress")
        RunAndHold(&TMainCommands::CompressAction, QString());
    else if (steps == "backuphold")
        RunAndHold(&TMainCommands::BackupAction, QDir::home().filePath(QStringLiteral("backup.zip")));
    else if (steps == "restore")
        RunAndHold(&TMainCommands::RestoreAction, QDir::home().filePath(QStringLiteral("backup.zip")));
    int result = 0;
    TSession session;
    CreateWindows(session);
    MainForm->show();
    result = application.Run();
    DestroyWindows();
    Say(QStringLiteral("ended"));
    return result;
}
