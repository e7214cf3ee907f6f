// Another program holding the X clipboard, for the clipboard tests:
//
//   clipboard_owner_helper silent
//       takes CLIPBOARD and never answers a request for it (a stalled owner);
//   clipboard_owner_helper offer TYPE FILE [CHUNK]
//       takes CLIPBOARD and answers TARGETS with TYPE, and TYPE with the
//       bytes of FILE; with CHUNK, in parts of CHUNK bytes (the incremental
//       transfer large selections use).
//
// It writes "owner\n" to stdout once it holds CLIPBOARD and runs until it is
// ended.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify = {};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
}

// An incremental transfer under way: the parts go one per deletion of the
// property by the requestor.
struct Transfer {
  xcb_window_t requestor = 0;
  xcb_atom_t property = 0;
  size_t sent = 0;
  bool active = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool silent = std::strcmp(argv[1], "silent") == 0;
  if (!silent && (std::strcmp(argv[1], "offer") != 0 || argc < 4)) return 2;
  std::vector<char> data;
  size_t chunk = 0;
  if (!silent) {
    std::ifstream in(argv[3], std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (argc > 4) chunk = std::strtoul(argv[4], nullptr, 10);
  }
  c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
  const xcb_atom_t clipboard = Atom("CLIPBOARD"), targets = Atom("TARGETS"),
                   incr = Atom("INCR");
  const xcb_atom_t type = silent ? static_cast<xcb_atom_t>(XCB_ATOM_NONE) : Atom(argv[2]);
  xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  const bool owns = owner && owner->owner == window;
  std::free(owner);
  if (!owns) return 1;
  std::printf("owner\n");
  std::fflush(stdout);

  Transfer transfer;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    const uint8_t kind = event->response_type & 0x7F;
    if (kind == XCB_SELECTION_REQUEST && !silent) {
      const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
      xcb_atom_t property = request.property ? request.property : request.target;
      if (request.target == targets) {
        xcb_atom_t offered[] = {targets, type};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 2, offered);
      } else if (request.target == type && (chunk == 0 || data.size() <= chunk)) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                            static_cast<uint32_t>(data.size()), data.data());
      } else if (request.target == type) {
        // The requestor's deletions of the property ask for each part.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
        uint32_t size = static_cast<uint32_t>(data.size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1,
                            &size);
        transfer = {request.requestor, property, 0, true};
      } else {
        property = XCB_ATOM_NONE;
      }
      Notify(request, property);
      xcb_flush(c);
    } else if (kind == XCB_PROPERTY_NOTIFY && transfer.active) {
      const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event);
      if (change.window == transfer.requestor && change.atom == transfer.property &&
          change.state == XCB_PROPERTY_DELETE) {
        const size_t part = std::min(chunk, data.size() - transfer.sent);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, type,
                            8, static_cast<uint32_t>(part), data.data() + transfer.sent);
        transfer.sent += part;
        if (part == 0) transfer.active = false;  // the empty part ends it
        xcb_flush(c);
      }
    }
    std::free(event);
  }
  return 0;
}
