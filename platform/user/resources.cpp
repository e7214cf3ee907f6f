// The program's resource tables, and cursors and icons behind handles:
// the standard shapes by number, the program's pictures by name.
#include "resources.h"

#include "kernel/handle_table.h"
#include "user/user_core.h"

namespace user {
namespace {

// Built on the first call, so a lookup made before RegisterResources finds an empty table.
// ProgramResources hands out this same object by reference, and registering again replaces its
// contents in place.
ResourceTable& Table() {
  static ResourceTable table;
  return table;
}

// The standard flag decides which of the last two fields counts: standardId for a shared shape,
// resource for a program picture. The record doesn't own the resource, so the registered entry
// must outlive the handle.
struct Picture {
  bool cursor = false;
  bool standard = false;  // shared: never freed
  WORD standardId = 0;
  const PictureResource* resource = nullptr;
};

HandleTable<Picture>& Pictures() {
  static HandleTable<Picture> table;
  return table;
}

constexpr WORD kStandardCursors[] = {IDC_ARROW,    IDC_IBEAM,    IDC_WAIT,     IDC_CROSS,
                                     IDC_UPARROW,  IDC_SIZE,     IDC_ICON,     IDC_SIZENWSE,
                                     IDC_SIZENESW, IDC_SIZEWE,   IDC_SIZENS};
constexpr WORD kStandardIcons[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION,
                                   IDI_ASTERISK};

// The one shared handle of a standard shape, made on first use.
HANDLE Standard(bool cursor, WORD id) {
  bool known = false;
  // The two arrays differ in length, so each is wrapped in a span to give the conditional one
  // type.
  for (WORD w : cursor ? std::span<const WORD>(kStandardCursors) : std::span<const WORD>(kStandardIcons))
    known = known || w == id;
  if (!known) return 0;
  static std::vector<std::pair<DWORD, HANDLE>> made;
  // Ids fill the low 16 bits and bit 16 marks cursors, so number 5 gives key 0x10005 as a cursor
  // and 0x5 as an icon.
  DWORD key = (cursor ? 0x10000u : 0) | id;
  for (auto& [k, h] : made)
    if (k == key) return h;
  auto p = std::make_unique<Picture>();
  p->cursor = cursor;
  p->standard = true;
  p->standardId = id;
  HANDLE h = Pictures().Add(std::move(p));
  // A failed Add isn't remembered, so the next request tries again.
  if (h) made.push_back({key, h});
  return h;
}

HANDLE Named(bool cursor, const char* name) {
  if (!name) return 0;
  std::span<const PictureResource> list = cursor ? Table().cursors : Table().icons;
  for (const PictureResource& r : list) {
    if (!r.name || lstrcmpi(r.name, name) != 0) continue;
    // The first entry with the name decides; if it has no usable picture the search ends here,
    // even when a later entry shares the name.
    if (r.width <= 0 || r.height <= 0 || !r.pixels) return 0;
    auto p = std::make_unique<Picture>();
    p->cursor = cursor;
    p->resource = &r;
    // Every call makes a new handle, also for a name loaded before, and each is freed by its own
    // Destroy.
    return Pictures().Add(std::move(p));
  }
  return 0;
}

bool View(HANDLE h, bool cursor, PictureView* view) {
  Picture* p = Pictures().Get(h);
  // Cursors and icons share one handle table, so a handle of the other kind has to be turned away
  // here.
  if (!p || p->cursor != cursor) return false;
  if (p->standard) {
    *view = {p->standardId, nullptr, 0, 0, 0, 0};
  } else {
    const PictureResource& r = *p->resource;
    *view = {0, r.pixels, r.width, r.height, r.hotX, r.hotY};
  }
  return true;
}

BOOL Destroy(HANDLE h, bool cursor) {
  Picture* p = Pictures().Get(h);
  if (!p || p->cursor != cursor) return FALSE;
  // A standard handle stays in the table although the call reports TRUE, because Standard keeps
  // returning it from its list.
  if (!p->standard) Pictures().Remove(h);
  return TRUE;
}

}  // namespace

bool CursorPicture(HCURSOR cursor, PictureView* view) { return View(cursor, true, view); }
bool IconPicture(HICON icon, PictureView* view) { return View(icon, false, view); }

}  // namespace user

using namespace user;

// RegisterResources
void RegisterResources(const ResourceTable& table) { Table() = table; }

// ProgramResources
const ResourceTable& ProgramResources() { return Table(); }

// LoadCursor (by name)
HCURSOR LoadCursor(HINSTANCE, const char* name) { return Named(true, name); }

// LoadCursor (standard shapes)
HCURSOR LoadCursor(HINSTANCE instance, WORD id) { return instance ? 0 : Standard(true, id); }

// DestroyCursor
BOOL DestroyCursor(HCURSOR cursor) { return Destroy(cursor, true); }

// LoadIcon (by name)
HICON LoadIcon(HINSTANCE, const char* name) { return Named(false, name); }

// LoadIcon (standard icons)
HICON LoadIcon(HINSTANCE instance, WORD id) { return instance ? 0 : Standard(false, id); }

// DestroyIcon
BOOL DestroyIcon(HICON icon) { return Destroy(icon, false); }
