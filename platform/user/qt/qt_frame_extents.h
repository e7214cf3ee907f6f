// The frame a window manager puts around a top-level window, learnt before
// any window is shown, so that the first placement is already exact.
#pragma once

#include <QMargins>

class QWidget;

namespace qtdriver {

// Asks the window manager which frame it would draw around window (created
// but not shown: its type and size hints count) through the extended window
// manager hints (_NET_REQUEST_FRAME_EXTENTS, answered in _NET_FRAME_EXTENTS).
// false on a platform other than X11, without a window manager that offers
// the request, or when it does not answer within a short bounded wait.
bool RequestFrameExtents(QWidget& window, QMargins* extents);

}  // namespace qtdriver
