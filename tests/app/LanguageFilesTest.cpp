#include "app/Main.h"
#include "app/Windows.h"
#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "editors/Notes.h"
#include "editors/RichEditActions.h"
#include "editors/ui_Contacts.h"
#include "platform/forms/Components.h"
#include "platform/forms/QtLanguage.h"
#include "platform/ini/IniFile.h"
#include "support/PrivateHome.h"
#include "tools/Thesaurus.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <utility>

// The shipped language files against the windows as the program builds them:
// a window, component or message text a file lacks stays English, and a key
// that names nothing is a translation that never shows.
namespace {

const char *const ShippedLanguages[] = {"English", "German", "Russian"};

// Components whose text the program fills in itself: a key would only be
// overwritten, or would type into a password box.
const std::set<std::pair<QString, QString>> FilledByTheProgram{
    {"PasswordForm", "PasswordEdit"},
    {"YetAnotherAboutForm", "VersionLabel"},
    {"YetAnotherAboutForm", "CopyrightLabel"},
};

class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        // Loading a language records it in the settings file: keep that private.
        TMainForm::ProgramFolderOverride = QStringLiteral(TANDREL_DATA_DIR "/");
        CreateWindows(Session);
        // Made on demand by the program; made here so its texts are checked too.
        Thesaurus = std::make_unique<TThesaurusForm>();
    }
    void TearDown() override
    {
        Thesaurus.reset();
        DestroyWindows();
        TMainForm::ProgramFolderOverride.clear();
        UseQtLanguage(QLocale::system());
    }

    static QString FileOf(const char *language)
    {
        return QStringLiteral(TANDREL_DATA_DIR "/Languages/") + QString::fromLatin1(language) + QStringLiteral(".lng");
    }
    static QWidget *Window(const QString &name)
    {
        for (const TTranslatableWindow &window : TranslatableWindows())
            if (window.Name == name)
                return window.Window;
        return nullptr;
    }

    PrivateHome Home;
    TSession Session;
    std::unique_ptr<TThesaurusForm> Thesaurus;
};

}  // namespace

TEST_F(LanguageFilesTest, EveryWindowComponentAndMessageTextHasATranslation)
{
    for (const char *language : ShippedLanguages) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(QFile::exists(FileOf(language)));
        const TIniFile file(FileOf(language));
        std::set<QString> windows;
        for (const TTranslatableWindow &window : TranslatableWindows()) {
            windows.insert(window.Name);
            EXPECT_FALSE(file.ReadString(window.Name, window.Name, QString()).isEmpty())
                << "caption of " << window.Name.toStdString();
            std::set<QString> names{window.Name};
            for (const TComponents::Entry &entry : window.Components->Entries()) {
                names.insert(entry.Name);
                if (!FilledByTheProgram.count({window.Name, entry.Name})) {
                    EXPECT_FALSE(file.ReadString(window.Name, entry.Name, QString()).isEmpty())
                        << window.Name.toStdString() << " / " << entry.Name.toStdString();
                }
            }
            for (const QString &key : file.ReadSection(window.Name))
                EXPECT_TRUE(names.count(key)) << window.Name.toStdString() << " has no component " << key.toStdString();
        }
        for (const QString &section : file.ReadSections())
            EXPECT_TRUE(section == QLatin1String("Strings") || windows.count(section))
                << "no window " << section.toStdString();
        for (const QString &key : TMessageTexts::TranslatedKeys())
            EXPECT_FALSE(file.ReadString(QStringLiteral("Strings"), key, QString()).isEmpty()) << key.toStdString();
    }
}

TEST_F(LanguageFilesTest, GermanThenRussianRetitleMenusWindowsAndMessages)
{
    MainForm->LoadLanguage(QStringLiteral("German"));
    EXPECT_EQ(MainForm->Menus.FileMenuItem->title(), "&Datei");
    EXPECT_EQ(Window(QStringLiteral("OptionsForm"))->windowTitle(), "Optionen");
    EXPECT_EQ(MainForm->Session.Texts.ErrorString, "Fehler");
    EXPECT_EQ(MainForm->Session.Texts.SuccessCompressString, "Die Datenbank wurde komprimiert.");
    EXPECT_EQ(MainForm->Session.Texts.CompressFailedString, "Die Datenbank kann nicht komprimiert werden!");

    MainForm->LoadLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(MainForm->Menus.FileMenuItem->title(), "&Файл");
    EXPECT_EQ(MainForm->Menus.HelpMenuItem->title(), "&Справка");
    EXPECT_EQ(Window(QStringLiteral("OptionsForm"))->windowTitle(), "Настройки");
    EXPECT_EQ(MainForm->Session.Texts.ErrorString, "Ошибка");
    EXPECT_EQ(MainForm->Session.Texts.RecycleBinString, "Корзина");
    EXPECT_EQ(MainForm->Session.Settings.Language, "Russian");
}

// English is a language like the others: choosing it after another one puts
// back every built-in text, message texts included.
TEST_F(LanguageFilesTest, EnglishPutsBackTheBuiltInTexts)
{
    const QString fileMenu = MainForm->Menus.FileMenuItem->title();
    const QString options = Window(QStringLiteral("OptionsForm"))->windowTitle();
    const QString compressFailed = MainForm->Session.Texts.CompressFailedString;
    MainForm->LoadLanguage(QStringLiteral("Russian"));
    ASSERT_NE(MainForm->Menus.FileMenuItem->title(), fileMenu);
    MainForm->LoadLanguage(QStringLiteral("English"));
    EXPECT_EQ(MainForm->Menus.FileMenuItem->title(), fileMenu);
    EXPECT_EQ(Window(QStringLiteral("OptionsForm"))->windowTitle(), options);
    EXPECT_EQ(MainForm->Session.Texts.ErrorString, "Error");
    EXPECT_EQ(MainForm->Session.Texts.CompressFailedString, compressFailed);
    EXPECT_EQ(MainForm->Session.Settings.Language, "English");
    bool listed = false;
    for (const QAction *entry : MainForm->Menus.LanguageSubmenuItem->actions())
        listed = listed || entry->text() == QLatin1String("English");
    EXPECT_TRUE(listed);
}

// Qt's own texts and the locale follow the language: standard buttons, month
// names; English brings them back.
TEST_F(LanguageFilesTest, QtTextsAndLocaleFollowTheLanguage)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    MainForm->LoadLanguage(QStringLiteral("German"));
    EXPECT_EQ(cancel(), "Abbrechen");
    EXPECT_EQ(QLocale().monthName(3), "März");
    MainForm->LoadLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(cancel(), "Отмена");
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    MainForm->LoadLanguage(QStringLiteral("English"));
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(QLocale().monthName(3), "March");
}

// The note commands of the note page and of the card, and the main window's
// menu items that carry them, speak the language loaded.
TEST_F(LanguageFilesTest, NoteCommandsFollowTheLanguage)
{
    MainForm->FillRichTextMenus();
    QAction *menuItem = nullptr;
    for (QAction *item : MainForm->Menus.FontMenuItem2->actions())
        if (item->objectName() == QLatin1String("rvActionFontBoldMenuItem"))
            menuItem = item;
    ASSERT_NE(menuItem, nullptr);
    const std::pair<const char *, const char *> languages[] = {{"German", "&Fett"}, {"Russian", "&Полужирный"}};
    for (const auto &[language, bold] : languages) {
        SCOPED_TRACE(language);
        MainForm->LoadLanguage(QString::fromLatin1(language));
        const QString expected = QString::fromUtf8(bold);
        EXPECT_EQ(NotesForm->RichViewActions->Action(QStringLiteral("rvActionFontBold"))->text(), expected);
        EXPECT_EQ(ContactsForm->RichViewActions->Action(QStringLiteral("rvActionFontBold"))->text(), expected);
        EXPECT_TRUE(menuItem->text().startsWith(expected));
    }
}

// A screen reader reads a toolbar button's name; the shortcut that menus show
// after a tab is no part of it, in any language.
TEST_F(LanguageFilesTest, ToolbarButtonNamesCarryNoShortcut)
{
    for (const char *language : ShippedLanguages) {
        SCOPED_TRACE(language);
        MainForm->LoadLanguage(QString::fromLatin1(language));
        int buttons = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            for (const QToolBar *bar : window->findChildren<QToolBar *>())
                for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                    if (!button->defaultAction())
                        continue;  // the bar's own extension button
                    ++buttons;
                    const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
                    EXPECT_FALSE(name.contains(QLatin1Char('\t')))
                        << bar->objectName().toStdString() << ": " << name.toStdString();
                }
        EXPECT_GT(buttons, 0);
    }
}

// The calendar's month view and the card's birthday speak the language
// loaded, also when it is switched while the windows are open; the month
// view keeps marking the day it has selected.
TEST_F(LanguageFilesTest, CalendarAndBirthdayDatesFollowTheLanguage)
{
    const QDate day(2026, 12, 13);
    QCalendarWidget *calendar = AlarmsForm->MonthCalendar;
    calendar->setSelectedDate(day);
    QDateEdit *birthday = ContactsForm->ui().BirthdayDateTimePicker;
    birthday->setDate(day);
    auto *monthButton = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_TRUE(monthButton && view);
    const std::pair<const char *, QLocale::Language> languages[] = {
        {"German", QLocale::German}, {"Russian", QLocale::Russian}, {"English", QLocale::English}};
    for (const auto &[language, locale] : languages) {
        SCOPED_TRACE(language);
        MainForm->LoadLanguage(QString::fromLatin1(language));
        const QLocale expected(locale);
        EXPECT_EQ(monthButton->text(), expected.standaloneMonthName(12));
        QStringList dayNames;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            dayNames << view->model()->data(view->model()->index(0, column)).toString();
        EXPECT_TRUE(dayNames.contains(expected.dayName(1, QLocale::ShortFormat)))
            << dayNames.join(QLatin1Char(' ')).toStdString();
        const QModelIndexList marked = view->selectionModel()->selectedIndexes();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.front().data().toString(), QStringLiteral("13"));
        EXPECT_EQ(calendar->selectedDate(), day);
        // The card's labels keep the whole of their words in that language.
        for (const QLabel *label : ContactsForm->findChildren<QLabel *>())
            if (label->buddy()) {
                EXPECT_GE(label->minimumWidth(), label->sizeHint().width()) << label->text().toStdString();
            }
        EXPECT_EQ(birthday->date(), day);
        EXPECT_TRUE(birthday->text().contains(QStringLiteral("2026")));
        EXPECT_EQ(expected.toDate(birthday->text(), birthday->displayFormat()), day) << birthday->text().toStdString();
        EXPECT_EQ(birthday->text(), expected.toString(day, birthday->displayFormat()));
        if (locale != QLocale::English) {
            EXPECT_NE(birthday->text(), QLocale(QLocale::English).toString(day, QStringLiteral("d MMM yyyy")));
        }
    }
}
