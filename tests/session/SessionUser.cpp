// A user at the real program, for the tests of the end of the desktop
// session: the program's own windows, signal handling and event loop, with
// the user's steps scripted as keys. The first argument names the steps:
//   calendar  opens the calendar, adds an appointment and types its text;
//   birthday  types into the birthday window that comes up at the start;
//   options   opens the Options window and leaves it open;
//   password  types into the password prompt of the item selected at the start;
//   paraborder types into the card's note, then opens Paragraph Borders and
//             leaves it open;
//   cardnote  types into the card's note and stays there;
//   properties  types a title into the properties of the item selected at the start;
//   import    chooses a file of contacts and leaves the import window open.
// "ready" is printed once the user is in the middle of typing, and every
// message box is printed ("message: ...") instead of shown.
#include "app/Birthday.h"
#include "app/Main.h"
#include "app/TreeView.h"
#include "app/Windows.h"
#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/Properties.h"
#include "editors/RichEditActions.h"
#include "editors/RichEditDialogs.h"
#include "editors/ui_Contacts.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/planner/Planner.h"
#include "tools/ImportOutlookContacts.h"
#include "tools/Options.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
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

// The card's note, once the card is up, with the text typed into it.
bool TypeIntoTheCardsNote()
{
    if (!MainForm || !MainForm->isVisible() || !ContactsForm || !ContactsForm->isVisible())
        return false;
    ContactsForm->ui().PageControl->setCurrentWidget(ContactsForm->ui().CommentTabSheet);
    TDBRichEdit *note = ContactsForm->ui().DBRichViewEdit;
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Typed at logout"));
    return true;
}

void TypeIntoTheCardsNoteAndStay()
{
    Until([] {
        if (!TypeIntoTheCardsNote())
            return false;
        Say(QStringLiteral("ready"));
        return true;
    });
}

void BorderTheCardsNote()
{
    Until([] {
        if (!TypeIntoTheCardsNote())
            return false;
        TypeIntoModal<TParagraphBorderForm>([](TParagraphBorderForm *) { return nullptr; }, QString());
        QTimer::singleShot(0, ContactsForm, [] {
            ContactsForm->RichViewActions->Action(QStringLiteral("rvActionParaBorder"))->trigger();
        });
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

// The file dialog of Backup is made the first time it is wanted.
void OpenTheBackupDialog()
{
    Until([] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->DatabaseOpen)
            return false;
        TypeIntoModal<QFileDialog>([](QFileDialog *) { return nullptr; }, QString());
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.BackupAction->trigger(); });
        return true;
    });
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
            dialog->selectFile(path);
            // selectFile leaves a focused name box alone: the name goes there too.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            static_cast<QDialog *>(dialog)->accept();  // as its Open or Save button does
            *answered = true;
            return false;
        }
        auto *window = qobject_cast<T *>(modal);
        if (!*answered || !window || !window->isVisible())
            return false;
        if (tell)
            tell(window);
        Say(QStringLiteral("ready"));
        return true;
    });
}

void ImportAFile()
{
    const QString path = QDir::home().filePath(QStringLiteral("contacts.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("First Name,Last Name\nAda,Lovelace\n");
    file.close();
    Until([path] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->DatabaseOpen)
            return false;
        // Nothing is typed into the import window, so it needs only to be
        // up, not active.
        AnswerFilesWithThenWaitFor<TImportOutlookContactsForm>(path);
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.ImportOutlookContactsAction->trigger(); });
        return true;
    });
}

// A backup into a folder that is not there fails, with the database closed
// for it while the real box says so.
void BackUpIntoAMissingFolder()
{
    SetMessageScript({});
    const QString archive = QDir::home().filePath(QStringLiteral("no such folder/backup.zip"));
    Until([archive] {
        if (!MainForm || !MainForm->isVisible() || !MainForm->DatabaseOpen)
            return false;
        AnswerFilesWithThenWaitFor<QMessageBox>(
            archive, [](QMessageBox *box) { Say(QStringLiteral("box: ") + box->text().replace(u'\n', u' ')); });
        QTimer::singleShot(0, MainForm, [] { MainForm->Commands.BackupAction->trigger(); });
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
    else if (steps == "options")
        OpenTheOptions();
    else if (steps == "paraborder")
        BorderTheCardsNote();
    else if (steps == "cardnote")
        TypeIntoTheCardsNoteAndStay();
    else if (steps == "password")
        TypeIntoModal<TPasswordForm>([](TPasswordForm *window) { return window->PasswordEdit; },
                                     QStringLiteral("a guess"));
    else if (steps == "properties")
        OpenTheProperties();
    else if (steps == "import")
        ImportAFile();
    else if (steps == "backup")
        OpenTheBackupDialog();
    else if (steps == "backupfails")
        BackUpIntoAMissingFolder();
    int result = 0;
    CreateWindows();
    MainForm->show();
    result = application.Run();
    DestroyWindows();
    Say(QStringLiteral("ended"));
    return result;
}
