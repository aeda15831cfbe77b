#include "desktop/ProgramWindows.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The atoms of these names, asked for together: one round trip to the server.
template <size_t N> std::array<xcb_atom_t, N> Atoms(xcb_connection_t *connection, const char *const (&names)[N])
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    for (size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    return atoms;
}

// A property of 32-bit items (windows, atoms, cardinals).
std::vector<uint32_t> Items(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    std::vector<uint32_t> items;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

}  // namespace

ProcessWindows WindowsOfProcess(qint64 pid)
{
    ProcessWindows found;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return found;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char *const names[] = {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_DIALOG"};
    const auto [clientList, ownerPid, windowType, dialog] = Atoms(connection, names);
    for (uint32_t window : Items(connection, root, clientList, XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> owner = Items(connection, window, ownerPid, XCB_ATOM_CARDINAL);
        if (owner.empty() || owner[0] != uint32_t(pid))
            continue;
        ++found.All;
        for (uint32_t type : Items(connection, window, windowType, XCB_ATOM_ATOM))
            found.Dialogs += type == dialog ? 1 : 0;
    }
    return found;
}
