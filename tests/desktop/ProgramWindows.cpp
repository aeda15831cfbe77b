/*
 * Reads the window manager's view of another process's windows, and asks the manager to minimise
 * them. It uses the X connection Qt already opened for this test process, so both entry points do
 * nothing when the test does not run on the X11 platform. Atom names are resolved in batches. Each
 * client window on the root's _NET_CLIENT_LIST is kept when its _NET_WM_PID equals the given pid.
 * Its type and state atom lists are then checked, or a minimise request is sent for it.
 */
#include "desktop/ProgramWindows.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

// IconicState of the window manager conventions.
constexpr uint32_t IconicState = 3;

namespace {

// The atoms of these names, asked for together: one round trip to the server.
template <size_t N> std::array<xcb_atom_t, N> Atoms(xcb_connection_t *connection, const char *const (&names)[N])
{
    // Every request is sent before any reply is awaited. Waiting for each reply inside the first
    // loop would cost one round trip per name.
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    for (size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        // A failed lookup gives XCB_ATOM_NONE, so a later Items call with it finds nothing and
        // returns an empty list rather than failing.
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    return atoms;
}

// A property of 32-bit items (windows, atoms, cardinals).
std::vector<uint32_t> Items(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length argument counts 32-bit units from offset 0, so at most 4096 items are read and
    // the property is not deleted.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    std::vector<uint32_t> items;
    // A null reply, an 8- or 16-bit property, or a type other than the one asked for (empty value)
    // all yield an empty list. The value length is in bytes: three windows give 12 bytes, so three
    // items.
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

}  // namespace

namespace {
struct ServerLink {
    xcb_connection_t *Connection = nullptr;
    xcb_window_t Root = 0;
};

// Returns a null connection when Qt runs on another platform; callers check for that before any
// request.
ServerLink ServerOfThisProgram()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t *connection = x11->connection();
    // The first screen of the server's setup supplies the root window that holds the client list.
    return {connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root};
}

// The managed top-level windows of process pid.
std::vector<uint32_t> ClientsOf(const ServerLink &display, qint64 pid)
{
    const char *const names[] = {"_NET_CLIENT_LIST", "_NET_WM_PID"};
    const auto [clientList, ownerPid] = Atoms(display.Connection, names);
    std::vector<uint32_t> clients;
    for (uint32_t window : Items(display.Connection, display.Root, clientList, XCB_ATOM_WINDOW)) {
        // A window with no _NET_WM_PID gives an empty list and is skipped. The pid is cut to 32
        // bits to compare with the cardinal.
        const std::vector<uint32_t> owner = Items(display.Connection, window, ownerPid, XCB_ATOM_CARDINAL);
        if (!owner.empty() && owner[0] == uint32_t(pid))
            clients.push_back(window);
    }
    return clients;
}

bool Holds(const std::vector<uint32_t> &items, uint32_t item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}
}  // namespace

// Each matching window adds one to All, and one to Dialogs or Hidden if its atom lists hold those
// atoms, so one window can count in both.
ProcessWindows WindowsOfProcess(qint64 pid)
{
    ProcessWindows found;
    const ServerLink display = ServerOfThisProgram();
    if (!display.Connection)
        return found;
    const char *const names[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE",
                                 "_NET_WM_STATE_HIDDEN"};
    const auto [windowType, dialog, state, hidden] = Atoms(display.Connection, names);
    for (uint32_t window : ClientsOf(display, pid)) {
        ++found.All;
        found.Dialogs += Holds(Items(display.Connection, window, windowType, XCB_ATOM_ATOM), dialog) ? 1 : 0;
        found.Hidden += Holds(Items(display.Connection, window, state, XCB_ATOM_ATOM), hidden) ? 1 : 0;
    }
    return found;
}

// Follows the window manager conventions for iconifying. A WM_CHANGE_STATE client message goes to
// the root with the substructure masks, so the manager, not the window, receives it.
void MinimizeWindowsOf(qint64 pid)
{
    const ServerLink display = ServerOfThisProgram();
    if (!display.Connection)
        return;
    const char *const names[] = {"WM_CHANGE_STATE"};
    const auto [changeState] = Atoms(display.Connection, names);
    for (uint32_t window : ClientsOf(display, pid)) {
        // Zeroed so the unused data words and the sequence field go out as 0.
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = changeState;
        message.data.data32[0] = IconicState;
        xcb_send_event(display.Connection, 0, display.Root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    }
    // xcb buffers requests; without the flush the messages could stay in this process while the
    // test waits for the windows to hide.
    xcb_flush(display.Connection);
}
