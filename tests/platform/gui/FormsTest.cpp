/*
 * Tests how the form layer deals with errors, dialogs and menus. Guarded wraps a handler so that a
 * thrown Exception becomes an error message box under the application title, and later handlers
 * still run. A modal script answers dialogs run through ShowModal in place of the user. A
 * TMenuItem follows its TAction for text, checked, enabled and visible state, while the shortcut
 * stays on the action. RecordedDesktop keeps the message boxes shown, so their text, caption, type
 * and buttons can be checked.
 */
#include "platform/core/Exception.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "support/RecordedDesktop.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

TEST(Forms, GuardedHandlerShowsTheErrorAndCarriesOn)
{
    RecordedDesktop desktop;
    TApplication::SetTitle(QStringLiteral("Tandrel"));
    int after = 0;
    // Guarded returns a callable, hence the trailing call. The expected text gains a final period
    // when it lacks one, and "Done." does not get a second.
    Guarded([] { throw Exception(QStringLiteral("Unable to write to /x/Tandrel.ini")); })();
    Guarded([] { throw Exception(QStringLiteral("Done.")); })();
    Guarded([&after] { after = 1; })();
    ASSERT_EQ(desktop.Messages.size(), 2u);
    EXPECT_EQ(desktop.Messages[0].Text, "Unable to write to /x/Tandrel.ini.");
    EXPECT_EQ(desktop.Messages[0].Caption, "Tandrel");
    EXPECT_EQ(desktop.Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(desktop.Messages[0].Buttons, mbOK);
    EXPECT_EQ(desktop.Messages[1].Text, "Done.");
    EXPECT_EQ(after, 1);
}

TEST(Forms, ModalScriptAnswersInPlaceOfTheUser)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("PasswordForm"));
    QString seen;
    // The script receives the dialog being shown and its return value becomes ShowModal's result.
    // It is cleared before the test ends.
    SetModalScript([&seen](QDialog *shown) {
        seen = shown->objectName();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ShowModal(&dialog), QDialog::Accepted);
    SetModalScript({});
    EXPECT_EQ(seen, "PasswordForm");
}

TEST(Forms, HiddenMenuItemKeepsItsCommandAndShortcut)
{
    QMainWindow window;
    TAction command(QStringLiteral("FindAction"), QStringLiteral("Search"), &window);
    command.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    window.addAction(&command);
    QMenu menu;
    // The item's text shows the action's shortcut after a tab, but the item holds no shortcut
    // itself. The key therefore reaches the command only through the window's action.
    auto *item = new TMenuItem(QStringLiteral("FindMenuItem2"), &command, &menu);
    menu.addAction(item);
    EXPECT_EQ(item->text(), "Search\t" + QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText));
    EXPECT_TRUE(item->shortcut().isEmpty());

    int fired = 0;
    QObject::connect(&command, &QAction::triggered, [&fired] { ++fired; });
    // Hiding the item leaves the command visible and enabled, so Ctrl+F still fires it exactly
    // once.
    item->setVisible(false);
    EXPECT_TRUE(command.isVisible());
    EXPECT_TRUE(command.isEnabled());

    window.show();
    window.activateWindow();
    // Asserted, so the key press is never sent to a window that is not active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);

    item->trigger();
    EXPECT_EQ(fired, 2);
}

TEST(Forms, MenuItemMirrorsItsCommand)
{
    TAction command(QStringLiteral("AutosortAction"), QStringLiteral("Autosort"), nullptr);
    command.setCheckable(true);
    TMenuItem item(QStringLiteral("AutosortMenuItem"), &command, nullptr);
    command.setChecked(true);
    command.setEnabled(false);
    EXPECT_TRUE(item.isChecked());
    EXPECT_FALSE(item.isEnabled());
    command.setEnabled(true);
    // Triggering the item toggles the checked command from true to false, once.
    item.trigger();  // the user picks the item: the command toggles once
    EXPECT_FALSE(command.isChecked());
    EXPECT_FALSE(item.isChecked());
    TMenuItem hiddenItem(QStringLiteral("HiddenItem"), &command, nullptr);
    hiddenItem.setVisible(false);
    command.setEnabled(false);  // other changes leave an item hidden on its own alone
    EXPECT_FALSE(hiddenItem.isVisible());
    command.setEnabled(true);
    command.setVisible(false);  // a hidden command hides its items
    EXPECT_FALSE(item.isVisible());
    command.setVisible(true);
    EXPECT_TRUE(item.isVisible());
    // A caption set on the item itself is kept when the command's text changes later.
    item.SetCaption(QStringLiteral("Sortieren"));
    command.setText(QStringLiteral("Autosort!"));
    EXPECT_EQ(item.text(), "Sortieren");
}
