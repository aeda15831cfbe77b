// Modal and fixed-size windows under a window manager: a message box comes
// up over the modal window that raised it, and fixed-size windows cannot be
// minimised or maximised on their own.
#include "desktop/DesktopFixture.h"

#include "app/Birthday.h"
#include "app/ShowAlarms.h"
#include "platform/forms/Dialogs.h"
#include "tools/Import.h"
#include "tools/Options.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// A property of the window as the X server holds it (null when it has none);
// the caller frees the reply.
xcb_get_property_reply_t *Property(const QWidget *window, const char *name, xcb_atom_t type)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    xcb_flush(connection);
    // Only a property that exists has its name interned already.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr);
    if (!atom)
        return nullptr;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom->atom, type, 0, 64);
    free(atom);
    return xcb_get_property_reply(connection, cookie, nullptr);
}

// The actions the window manager offers for a window, by name.
QStringList AllowedActions(const QWidget *window)
{
    QStringList names;
    xcb_get_property_reply_t *reply = Property(window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM);
    if (!reply)
        return names;
    xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)); ++i) {
        xcb_get_atom_name_reply_t *name =
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atoms[i]), nullptr);
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        free(name);
    }
    free(reply);
    return names;
}

// Whether the frame the window manager draws has a minimise or maximise
// button: the decorations the window asks for (the Motif hints every X
// window manager reads).
bool HasMinimiseOrMaximiseButton(const QWidget *window)
{
    constexpr uint32_t DecorationsGiven = 1u << 1;
    constexpr uint32_t AllBut = 1u << 0, Minimise = 1u << 5, Maximise = 1u << 6;
    xcb_get_property_reply_t *reply = Property(window, "_MOTIF_WM_HINTS", XCB_ATOM_ANY);
    bool buttons = true;  // no hints: the manager's default frame has both
    if (reply && xcb_get_property_value_length(reply) >= int(3 * sizeof(uint32_t))) {
        const auto *hints = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        if (hints[0] & DecorationsGiven) {
            const bool listed = hints[2] & (Minimise | Maximise);
            buttons = hints[2] & AllBut ? !listed : listed;
        }
    }
    free(reply);
    return buttons;
}

class ModalWindowsDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            Options.reset();
            OptionsForm = nullptr;
            Form.reset();
        }
        DesktopTest::TearDown();
    }

    std::unique_ptr<TOptionsForm> Options;
};

TEST_F(ModalWindowsDesktopTest, AnErrorBoxComesUpOverTheModalWindowThatStaysOnTop)
{
    StartWith({});
    Options = std::make_unique<TOptionsForm>();
    OptionsForm = Options.get();
    SetMessageScript({});  // the real box
    bool boxSeen = false;
    WhenModal<TOptionsForm>([&](TOptionsForm *options) {
        options->RemindBirthdayEdit->setText(QStringLiteral("two"));
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            boxSeen = true;
            EXPECT_EQ(box->parentWidget(), options);
            // On top where it stands, with the keyboard: the user sees what
            // Enter will answer.
            EXPECT_TRUE(QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000));
            EXPECT_TRUE(
                QTest::qWaitFor([box] { return QApplication::topLevelAt(box->geometry().center()) == box; }, 5000))
                << "the box is hidden under another window";
            Snap("error-box-over-options");
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(options->OKButton, Qt::LeftButton);
        options->reject();
    });
    Form->Commands.OptionsAction->trigger();
    EXPECT_TRUE(boxSeen);
}

TEST_F(ModalWindowsDesktopTest, FixedSizeWindowsOfferNeitherMinimiseNorMaximise)
{
    StartWith({});
    Options = std::make_unique<TOptionsForm>();
    TBirthdayForm birthday;
    TImportForm import;
    auto *reminder = new TShowAlarmsForm;
    reminder->setAttribute(Qt::WA_DeleteOnClose);
    for (QWidget *window : std::initializer_list<QWidget *>{Options.get(), &birthday, &import, reminder}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
        ASSERT_TRUE(
            QTest::qWaitFor([window] { return AllowedActions(window).contains("_NET_WM_ACTION_CLOSE"); }, 5000));
        const QStringList actions = AllowedActions(window);
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ")) << actions.join(' ').toStdString();
        EXPECT_FALSE(HasMinimiseOrMaximiseButton(window));
        window->close();
    }
}

}  // namespace
