// The owner answers a ConvertSelection by putting the data into a property
// of our window and sending SelectionNotify (property None: refused). Data
// too large for one property comes as INCR: each deletion of the property
// by us asks for the next part, and an empty part ends it. Two windows keep
// the background ask and the waited-for requests apart.
#include "qt_selection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qtdriver {
namespace {

using Clock = std::chrono::steady_clock;

// xcb hands out events allocated with malloc, so the owning pointer has to release them with free,
// not delete.
struct FreeEvent {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using Event = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

// The top bit marks an event another client sent with SendEvent, which is how an owner delivers
// SelectionNotify: 31 arrives as 159 and is masked back to 31.
uint8_t Kind(const xcb_generic_event_t* e) { return e->response_type & 0x7F; }

// Most targets an owner is taken to offer.
constexpr uint32_t kTargetsMax = 1024;

}  // namespace

struct ForeignSelection::Wanted {
  uint8_t kind;         // XCB_SELECTION_NOTIFY or XCB_PROPERTY_NOTIFY
  xcb_window_t window;  // the requestor / the window whose property changed
  xcb_atom_t atom;      // the target asked for / the property
  uint8_t state;        // for a property change: XCB_PROPERTY_NEW_VALUE
  bool Matches(const xcb_generic_event_t* e) const {
    if (Kind(e) != kind) return false;
    if (kind == XCB_SELECTION_NOTIFY) {
      const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
      return n->requestor == window && n->target == atom;
    }
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    // Our own reads delete the property and raise PropertyNotify too; comparing the state keeps
    // such a deletion from passing for the next part.
    return p->window == window && p->atom == atom && p->state == state;
  }
};

// xcb_connect returns an object even when it fails, and that must be disconnected as well. c_ is
// set only on success, so a null c_ is what the public methods test.
ForeignSelection::ForeignSelection() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  c_ = c;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c_));
  // Stops on the last screen at the latest, since stepping past it would leave no valid root to
  // create the windows on.
  for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  for (xcb_window_t* w : {&askWindow_, &fetchWindow_}) {
    *w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, *w, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, XCB_CW_EVENT_MASK,
                      &events);
  }
  clipboard_ = Atom("CLIPBOARD");
  targets_ = Atom("TARGETS");
  incr_ = Atom("INCR");
  property_ = Atom("KOVA_SELECTION");
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { HandleQueued(); });
}

ForeignSelection::~ForeignSelection() {
  // The notifier goes before the connection closes its descriptor. It is also the context of the
  // AskTargets timers, which are cancelled with it.
  notifier_.reset();
  if (c_) xcb_disconnect(c_);
}

xcb_atom_t ForeignSelection::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The server knows the names; the owner is not asked.
std::vector<std::string> ForeignSelection::AtomNames(const xcb_atom_t* atoms, size_t count) {
  // All requests go out before the first reply is awaited, so a long list costs about one round
  // trip instead of one per atom.
  std::vector<xcb_get_atom_name_cookie_t> cookies;
  for (size_t i = 0; i < count; ++i) cookies.push_back(xcb_get_atom_name(c_, atoms[i]));
  std::vector<std::string> names;
  for (xcb_get_atom_name_cookie_t cookie : cookies) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c_, cookie, nullptr);
    // An atom without a reply is skipped, so the result can be shorter than count.
    if (reply)
      names.emplace_back(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
  }
  return names;
}

// The list of target atoms the owner left in window's property.
std::vector<std::string> ForeignSelection::TargetNames(xcb_window_t window, xcb_atom_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c_, xcb_get_property(c_, 1, window, property, XCB_ATOM_ATOM, 0, kTargetsMax), nullptr);
  std::vector<std::string> names;
  // The value length is in bytes and an atom takes 4, so 12 bytes are 3 names. Any other format
  // leaves the list empty.
  if (reply && reply->format == 32)
    names = AtomNames(static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)),
                      static_cast<size_t>(xcb_get_property_value_length(reply)) / 4);
  std::free(reply);
  return names;
}

// What came before the request cannot answer it.
void ForeignSelection::RequestOn(xcb_window_t window, xcb_atom_t target, xcb_atom_t property) {
  HandleQueued();
  // Clears what an abandoned transfer may have left, so that a later read finds only this
  // request's data.
  xcb_delete_property(c_, window, property);
  xcb_convert_selection(c_, window, clipboard_, target, property, XCB_CURRENT_TIME);
  // The waits only poll for input, so a request still in xcb's output buffer would never reach the
  // owner.
  xcb_flush(c_);
}

// An answer to the background ask; everything else that is not waited for
// goes.
void ForeignSelection::Handle(xcb_generic_event_t* e) {
  if (Kind(e) != XCB_SELECTION_NOTIFY || !asked_) return;
  const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
  if (notify->requestor != askWindow_) return;
  std::vector<std::string> names;
  if (notify->property != XCB_ATOM_NONE) names = TargetNames(askWindow_, notify->property);
  // Moved out and cleared before the call, so that done can start another ask without losing it.
  auto done = std::move(asked_);
  asked_ = nullptr;
  done(names);
}

void ForeignSelection::HandleQueued() {
  while (Event e{xcb_poll_for_event(c_)}) Handle(e.get());
}

void ForeignSelection::AskTargets(std::function<void(const std::vector<std::string>&)> done) {
  if (!c_) {
    done({});
    return;
  }
  asked_ = std::move(done);
  // Lets a timer recognise its own ask: with asks at 0 and 400 ms, the first timer fires at 1000,
  // sees serial 2 instead of 1 and leaves the second ask running.
  const unsigned serial = ++askSerial_;
  RequestOn(askWindow_, targets_, property_);
  QTimer::singleShot(kSelectionAnswerMs, notifier_.get(), [this, serial] {
    // An answer already received but not yet handled still counts before the owner is taken as
    // silent.
    HandleQueued();
    if (serial != askSerial_ || !asked_) return;
    auto silent = std::move(asked_);
    asked_ = nullptr;
    silent({});
  });
}

xcb_generic_event_t* ForeignSelection::WaitFor(const Wanted& wanted) {
  // The deadline is fixed once, so unrelated events cannot prolong the wait.
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kSelectionAnswerMs);
  for (;;) {
    // Reading a reply can also pull events into xcb's queue, where poll on the socket would not
    // see them; the queue is therefore emptied before each poll.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      if (wanted.Matches(e)) return e;
      // A background answer arriving now is delivered here, so its done callback can run inside
      // this wait.
      Handle(e);
      std::free(e);
    }
    if (xcb_connection_has_error(c_)) return nullptr;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return nullptr;
    pollfd p = {xcb_get_file_descriptor(c_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

bool ForeignSelection::Targets(std::vector<std::string>& names) {
  if (!c_) return false;
  RequestOn(fetchWindow_, targets_, property_);
  Event e{WaitFor({XCB_SELECTION_NOTIFY, fetchWindow_, targets_, 0})};
  if (!e) return false;
  const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
  // A refusal is an answer too: it gives true with an empty list, while false means that none
  // came.
  names = notify->property != XCB_ATOM_NONE ? TargetNames(fetchWindow_, notify->property)
                                            : std::vector<std::string>();
  return true;
}

// On false, data may already hold the parts received so far.
bool ForeignSelection::Fetch(const std::string& target, size_t maxBytes, QByteArray& data) {
  if (!c_) return false;
  const xcb_atom_t asked = Atom(target.c_str());
  RequestOn(fetchWindow_, asked, property_);
  Event answer{WaitFor({XCB_SELECTION_NOTIFY, fetchWindow_, asked, 0})};
  if (!answer ||
      reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_ATOM_NONE)
    return false;
  data.clear();
  bool parts = false;
  // The length is asked in 4-byte units, rounded up past the limit: maxBytes 10 gives 3 units, or
  // 12 bytes. Anything left in bytes_after therefore exceeds maxBytes.
  const uint32_t units = static_cast<uint32_t>(std::min<size_t>(maxBytes / 4 + 1, UINT32_MAX));
  for (;;) {
    // Reading deletes the property: for INCR that asks for the next part.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, fetchWindow_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
        nullptr);
    if (!reply) return false;
    // Only the first reply can announce INCR; its value is a size hint, not data, and is not
    // appended.
    const bool incr = !parts && reply->type == incr_;
    const size_t length = static_cast<size_t>(xcb_get_property_value_length(reply));
    const bool fits = reply->bytes_after == 0 && data.size() + length <= maxBytes;
    if (fits && !incr) data.append(static_cast<const char*>(xcb_get_property_value(reply)),
                                   static_cast<qsizetype>(length));
    std::free(reply);
    if (!fits) return false;
    if (incr) {
      parts = true;
    } else if (!parts || length == 0) {
      return true;
    }
    // Each part gets a new full bound. The announcement's own property change came before
    // SelectionNotify and was dropped in the first wait, so this one belongs to a part.
    Event next{WaitFor({XCB_PROPERTY_NOTIFY, fetchWindow_, property_, XCB_PROPERTY_NEW_VALUE})};
    if (!next) return false;
  }
}

}  // namespace qtdriver
