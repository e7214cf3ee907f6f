// What an X window manager does to the top-level windows: the frame it puts
// around them, learnt before any window is shown so that the first placement
// is already exact, and sizes it imposes while it resizes a window itself.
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

// Asks again for the size Qt has for window when the X window has another.
// A window manager that is resizing a window itself ignores the sizes the
// program sets meanwhile; Qt then keeps the program's size and leaves the
// rest of the window unpainted. true when it asked (the sizes differed).
bool ReassertSize(QWidget& window);

}  // namespace qtdriver
