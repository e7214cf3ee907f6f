// Requests and replies on Qt's own X connection: no events are read, so Qt's
// event queue is untouched.
#include "qt_window_manager.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace qtdriver {
namespace {

// Talks to the X server over the connection Qt already owns; where Qt does not run on X11 there is
// none, and both public functions return false before sending anything. RequestFrameExtents looks
// up its atoms, checks them against the root window's supported list, sends a client message and
// then polls a property for the answer. ReassertSize compares the server's geometry with Qt's size
// and sends a configure request when they differ. The xcb replies are heap blocks that the code
// here must free.
xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

constexpr auto kAnswerWait = std::chrono::milliseconds(500);
constexpr auto kPollStep = std::chrono::milliseconds(1);

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto length = static_cast<uint16_t>(std::strlen(name));
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr);
  // The lookup creates unknown names, so XCB_ATOM_NONE here means the request itself failed. free
  // accepts the null reply.
  xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The 32-bit items of a window property of the given type (at most max).
int ReadCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  uint32_t* out, int max) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, type, 0, static_cast<uint32_t>(max)), nullptr);
  int count = 0;
  // A property that is missing or has another type still yields a reply, but with a different type
  // field, and counts as zero items.
  if (reply != nullptr && reply->format == 32 && reply->type == type) {
    count = std::min(xcb_get_property_value_length(reply) / 4, max);
    std::memcpy(out, xcb_get_property_value(reply), static_cast<size_t>(count) * 4);
  }
  std::free(reply);
  return count;
}

bool WindowManagerOffers(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
  constexpr int kMaxSupported = 1024;
  std::vector<uint32_t> supported(kMaxSupported);
  int count = ReadCardinals(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, supported.data(),
                            kMaxSupported);
  for (int i = 0; i < count; ++i)
    if (supported[i] == request) return true;
  return false;
}

}  // namespace

bool RequestFrameExtents(QWidget& window, QMargins* extents) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (geometry == nullptr) return false;
  // Taken from the window's own geometry, so it is the root of the screen the window is on.
  xcb_window_t root = geometry->root;
  std::free(geometry);
  xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_atom_t answer = Atom(c, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || answer == XCB_ATOM_NONE || !WindowManagerOffers(c, root, request))
    return false;

  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  // The window manager answers by setting the property: left, right, top, bottom.
  auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  // Kept in the property's order. QMargins takes left, top, right, bottom, so 5, 6, 30, 7 becomes
  // QMargins(5, 30, 6, 7).
  uint32_t sides[4];
  while (ReadCardinals(c, id, answer, XCB_ATOM_CARDINAL, sides, 4) != 4) {
    // Checked after a read, so the property is read at least once; on a timeout extents stays
    // untouched.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  *extents = QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                      static_cast<int>(sides[1]), static_cast<int>(sides[3]));
  return true;
}

bool ReassertSize(QWidget& window) {
  xcb_connection_t* c = Connection();
  // Testing windowHandle first keeps winId from creating a native window as a side effect.
  if (c == nullptr || !window.isWindow() || window.windowHandle() == nullptr) return false;
  auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (geometry == nullptr) return false;
  QSize actual(geometry->width, geometry->height);
  std::free(geometry);
  // X counts device pixels: 400 x 300 at a ratio of 1.5 must be 600 x 450 there.
  QSize wanted = window.size() * window.devicePixelRatio();
  // X rejects a zero width or height, so an empty size is not sent.
  if (actual == wanted || wanted.isEmpty()) return false;
  // The values must follow the order of the mask bits, width before height.
  const uint32_t size[] = {static_cast<uint32_t>(wanted.width()),
                           static_cast<uint32_t>(wanted.height())};
  xcb_configure_window(c, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(c);
  return true;
}

}  // namespace qtdriver
