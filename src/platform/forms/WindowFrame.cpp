#include "platform/forms/WindowFrame.h"

#include <QWidget>
#include <QWindow>

QMargins WindowFrameMargins(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    // A hidden or unmanaged window has no frame in the window system; the
    // widget's copy is the frame it had last.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect WindowFrameGeometry(const QWidget *window)
{
    return window->geometry().marginsAdded(WindowFrameMargins(window));
}
