#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The frame the window manager draws around a top-level window, as the
// window system knows it now. QWidget::frameGeometry() and pos() use a copy
// that Qt refreshes only when the window moves or is resized: when Qt reads
// the frame before the manager has made it (as happens on a busy machine)
// and the manager then frames the window where it is, that copy stays empty
// for good. The window system's own answer follows the manager's frame.
QMargins WindowFrameMargins(const QWidget *window);
// The window's outer bounds, frame included, in screen coordinates.
QRect WindowFrameGeometry(const QWidget *window);
