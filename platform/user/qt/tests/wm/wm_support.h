// What the window-manager tests share: why they skip, and what the X
// server itself says about a window (not what Qt or the layer believe).
#pragma once

#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace wmtest {

// Empty when Xvfb and openbox run; else why every test skips.
std::string& SkipReason();

// A window's rectangle on the screen as the X server has it.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class XServer {
 public:
  XServer() : c_(xcb_connect(nullptr, nullptr)) {}
  ~XServer() { xcb_disconnect(c_); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The window itself.
  ScreenRect Inside(const QWidget& window) { return OnScreen(Id(window)); }
  // The window manager's frame around it (the window itself while it has
  // none); framed is set when there is one.
  ScreenRect Frame(const QWidget& window, bool* framed) {
    xcb_window_t w = Id(window), root = Root();
    for (;;) {
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
      if (tree == nullptr) break;
      xcb_window_t parent = tree->parent;
      std::free(tree);
      if (parent == root || parent == XCB_WINDOW_NONE) break;
      w = parent;
    }
    *framed = w != Id(window);
    return OnScreen(w);
  }

  // Whether the window is iconic (WM_STATE says IconicState).
  bool Iconic(const QWidget& window) {
    xcb_atom_t state = Atom("WM_STATE");
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, Id(window), state, state, 0, 2), nullptr);
    if (p == nullptr) return false;
    constexpr uint32_t kIconicState = 3;
    bool iconic = xcb_get_property_value_length(p) >= 4 &&
                  *static_cast<const uint32_t*>(xcb_get_property_value(p)) == kIconicState;
    std::free(p);
    return iconic;
  }

  // The actions the window manager allows on the window
  // (_NET_WM_ALLOWED_ACTIONS), as atom names ("_NET_WM_ACTION_CLOSE").
  std::vector<std::string> AllowedActions(const QWidget& window) {
    std::vector<std::string> names;
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, Id(window), Atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    if (p == nullptr) return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
    for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i) {
      xcb_get_atom_name_reply_t* n =
          xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atoms[i]), nullptr);
      if (n == nullptr) continue;
      names.emplace_back(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
      std::free(n);
    }
    std::free(p);
    return names;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
  }
  static xcb_window_t Id(const QWidget& window) {
    return static_cast<xcb_window_t>(window.winId());
  }
  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  ScreenRect OnScreen(xcb_window_t w) {
    ScreenRect r;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (g == nullptr) return r;
    r.width = g->width;
    r.height = g->height;
    std::free(g);
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, w, Root(), 0, 0), nullptr);
    if (t != nullptr) {
      r.x = t->dst_x;
      r.y = t->dst_y;
    }
    std::free(t);
    return r;
  }

  xcb_connection_t* c_;
};

}  // namespace wmtest
