// Window surfaces and painting: every window owns a 32-bit backing bitmap
// that GetDC and BeginPaint DCs draw into; the driver only presents it.
// The update region is kept as its bounding rectangle.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_objects.h"
#include "user/user_core.h"

namespace user {
namespace {

// Surfaces replaced while a DC still drew into them; freed once released.
std::vector<HBITMAP>& Retired() {
  static std::vector<HBITMAP> list;
  return list;
}

void FreeRetired() {
  auto& list = Retired();
  // The predicate does the freeing: a bitmap DeleteObject accepts leaves the list, and one it
  // refuses stays for a later ReleaseDC or EndPaint to try again.
  list.erase(std::remove_if(list.begin(), list.end(), [](HBITMAP b) { return DeleteObject(b); }),
             list.end());
}

// Right and bottom are exclusive, so equal edges already mean empty, and so do inverted ones.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Rectangles that do not meet give all zeros, not an inverted result: 0..10 and 20..30 would
// otherwise yield left 20 and right 10.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT Union(const RECT& a, const RECT& b) {
  // An empty operand is passed over, since taking its zero corner into the minimum would stretch
  // the box to the origin.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

RECT Offset(const RECT& r, int dx, int dy) {
  return {static_cast<int16_t>(r.left + dx), static_cast<int16_t>(r.top + dy),
          static_cast<int16_t>(r.right + dx), static_cast<int16_t>(r.bottom + dy)};
}

RECT ClientRect(const Window& w) {
  return {0, 0, static_cast<int16_t>(w.clientCx), static_cast<int16_t>(w.clientCy)};
}

HBITMAP NewSurface(int cx, int cy) {
  // The size is raised to at least 1 x 1, so a window with an empty client area still has a
  // surface. MovePixels and ResizeSurface count on the 32-bit depth when they take 4 bytes per
  // pixel.
  std::unique_ptr<Bitmap> b = NewBitmap(std::max(cx, 1), std::max(cy, 1), 32, true);
  return b ? AddGdiObject(std::move(b)) : 0;
}

// The DC of GetDC(0): a reference DC that draws nowhere.
HBITMAP ScreenSurface() {
  static HBITMAP surface = NewSurface(1, 1);
  return surface;
}

// Moves the pixels of area by (dx, dy), inside clip.
void MovePixels(Bitmap& b, const RECT& area, const RECT& clip, int dx, int dy) {
  // Works back from the destination: the pixel at (x, y) comes from (x - dx, y - dy). Scrolling
  // rows 0..100 by dy = -10 fills rows 0..90 from rows 10..100.
  RECT dest = Intersect(Offset(area, dx, dy), clip);
  dest = Intersect(dest, {0, 0, static_cast<int16_t>(b.width), static_cast<int16_t>(b.height)});
  if (IsEmpty(dest)) return;
  size_t bytes = static_cast<size_t>(dest.right - dest.left) * 4;
  auto copyRow = [&](int y) {
    // With dy = 0 source and destination lie in the same row and can overlap, which memmove allows
    // and memcpy does not.
    std::memmove(b.Row(y) + dest.left * 4, b.Row(y - dy) + (dest.left - dx) * 4, bytes);
  };
  // Moving down, rows are copied from the bottom up so that each is read before it is overwritten:
  // for dy = 2, row 9 takes row 7 before row 7 takes row 5. Moving up needs the opposite order.
  if (dy > 0) {
    for (int y = dest.bottom - 1; y >= dest.top; --y) copyRow(y);
  } else {
    for (int y = dest.top; y < dest.bottom; ++y) copyRow(y);
  }
}

void Present(const Window& w, const RECT& rect) {
  RECT r = Intersect(rect, ClientRect(w));
  if (!IsEmpty(r) && w.native) Driver().Present(w.handle, r);
}

bool Painting(const Window& w) { return (w.style & WS_VISIBLE) && !w.minimized; }

// Searches depth first and reports a window before its children. A hidden or minimized window ends
// the search of its whole branch, whose updates stay recorded until it shows again.
HWND FindPaint(HWND hwnd) {
  Window* w = GetWindow(hwnd);
  if (!w || !Painting(*w)) return 0;
  if (w->hasUpdate) return hwnd;
  for (HWND c : w->children)
    if (HWND found = FindPaint(c)) return found;
  return 0;
}

}  // namespace

void ResizeSurface(Window& w) {
  Bitmap* old = LookupBitmap(w.surface);
  int cx = std::max(w.clientCx, 1), cy = std::max(w.clientCy, 1);
  if (old && old->width == cx && old->height == cy) return;
  HBITMAP next = NewSurface(cx, cy);
  if (!next) return;  // keeps the old surface; drawing is clipped to it
  // A surface nothing drew into is as zeroed as the new one: its pages stay
  // untouched (a window covered by its children never draws).
  if (old && w.surfaceDrawn) {
    Bitmap* b = LookupBitmap(next);
    int rows = std::min(old->height, b->height);
    size_t bytes = static_cast<size_t>(std::min(old->width, b->width)) * 4;
    for (int y = 0; y < rows; ++y) std::memcpy(b->Row(y), old->Row(y), bytes);
  }
  // FreeSurface sets w.surface to 0, so it must run after the copy and before the new handle is
  // stored.
  if (old) FreeSurface(w);
  w.surface = next;
}

void FreeSurface(Window& w) {
  // A surface that cannot be deleted yet goes to the retired list, so a DC can finish drawing into
  // it. The window gives up the handle either way.
  if (w.surface && !DeleteObject(w.surface)) Retired().push_back(w.surface);
  w.surface = 0;
}

void InvalidateClient(Window& w, const RECT& rect, bool erase) {
  RECT r = Intersect(rect, ClientRect(w));
  if (IsEmpty(r)) return;
  w.update = w.hasUpdate ? Union(w.update, r) : r;
  w.hasUpdate = true;
  // An erase request sticks: a later invalidation without erase does not cancel it.
  w.erasePending = w.erasePending || erase;
}

HWND WindowNeedingPaint(HWND filter) {
  if (filter) return FindPaint(filter);
  for (HWND h : TopLevelWindows())
    if (HWND found = FindPaint(h)) return found;
  return 0;
}

bool WindowSurface(HWND hwnd, SurfaceView* view) {
  Window* w = GetWindow(hwnd);
  Bitmap* b = w ? LookupBitmap(w->surface) : nullptr;
  if (!b || !view) return false;
  view->pixels = reinterpret_cast<const uint32_t*>(b->memory);
  // The surface can differ from the client area, because ResizeSurface keeps the old one when a
  // new one cannot be made. The smaller size keeps readers inside both.
  view->width = std::min(b->width, w->clientCx);
  view->height = std::min(b->height, w->clientCy);
  view->stride = b->stride / 4;
  return true;
}

}  // namespace user

using namespace user;

// GetDC
HDC GetDC(HWND hwnd) {
  if (!hwnd) return CreateSurfaceDc(ScreenSurface(), {0, 0, 0, 0});
  Window* w = CheckWindow(hwnd);
  if (!w || !w->surface) return 0;
  return CreateSurfaceDc(w->surface, ClientRect(*w));
}

// ReleaseDC
int ReleaseDC(HWND hwnd, HDC dc) {
  RECT drawn = {};
  if (!DeleteSurfaceDc(dc, &drawn)) return 0;
  // Only what the DC drew is shown anew.
  if (Window* w = GetWindow(hwnd)) {
    // The flag stays set once something was drawn; ResizeSurface relies on it to decide whether
    // there are pixels to carry over.
    w->surfaceDrawn = w->surfaceDrawn || !IsEmpty(drawn);
    Present(*w, drawn);
  }
  // This has to follow DeleteSurfaceDc, since the DC just released may be what kept a retired
  // surface alive.
  FreeRetired();
  return 1;
}

// BeginPaint
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = CheckWindow(hwnd);
  if (!w || !paint || !w->surface) return 0;
  *paint = {};
  // The client area may have shrunk since the update was recorded, so it is clipped again.
  paint->rcPaint = w->hasUpdate ? Intersect(w->update, ClientRect(*w)) : RECT{0, 0, 0, 0};
  bool erase = w->erasePending;
  // The update is cleared before WM_ERASEBKGND is sent, so an invalidation made by its handler
  // survives for the next paint.
  w->hasUpdate = w->erasePending = false;
  w->update = {};
  paint->hdc = CreateSurfaceDc(w->surface, paint->rcPaint);
  if (!paint->hdc) return 0;
  // fErase is set when an erase was due and the handler returned 0, which leaves the background to
  // the program.
  paint->fErase = erase && !SendMessage(hwnd, WM_ERASEBKGND, paint->hdc, 0);
  return paint->hdc;
}

// EndPaint
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  RECT drawn = {};
  if (!paint || !DeleteSurfaceDc(paint->hdc, &drawn)) return FALSE;
  if (Window* w = GetWindow(hwnd)) {
    w->surfaceDrawn = w->surfaceDrawn || !IsEmpty(drawn);
    // Shows the whole paint rectangle, where ReleaseDC shows just the part drawn.
    Present(*w, paint->rcPaint);
  }
  FreeRetired();
  return TRUE;
}

// InvalidateRect
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND h : TopLevelWindows()) InvalidateRect(h, rect, erase);
    return;
  }
  Window* w = CheckWindow(hwnd);
  if (!w) return;
  InvalidateClient(*w, rect ? *rect : ClientRect(*w), erase != FALSE);
}

// ValidateRect
void ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = CheckWindow(hwnd);
  if (!w || !w->hasUpdate) return;
  if (!rect) {
    w->hasUpdate = w->erasePending = false;
    w->update = {};
    return;
  }
  // The bounding box shrinks only where rect covers a whole side of it.
  RECT& u = w->update;
  bool coversX = rect->left <= u.left && rect->right >= u.right;
  bool coversY = rect->top <= u.top && rect->bottom >= u.bottom;
  if (coversX && coversY) {
    w->hasUpdate = w->erasePending = false;
    u = {};
  } else if (coversX && rect->top <= u.top && rect->bottom > u.top) {
    // Validating 0..40 of an update with rows 0..100 leaves 40..100. A rectangle covering just a
    // corner changes nothing, as the rest would not be a rectangle.
    u.top = rect->bottom;
  } else if (coversX && rect->bottom >= u.bottom && rect->top < u.bottom) {
    u.bottom = rect->top;
  } else if (coversY && rect->left <= u.left && rect->right > u.left) {
    u.left = rect->right;
  } else if (coversY && rect->right >= u.right && rect->left < u.right) {
    u.right = rect->left;
  }
}

// GetUpdateRect
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  Window* w = CheckWindow(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
  // Unlike BeginPaint, this erases without clearing the update, so the window still gets painted.
  if (w->hasUpdate && erase && w->erasePending) {
    HDC dc = CreateSurfaceDc(w->surface, w->update);
    if (dc) {
      w->erasePending = !SendMessage(hwnd, WM_ERASEBKGND, dc, 0);
      RECT drawn = {};
      DeleteSurfaceDc(dc, &drawn);
      if (Window* still = GetWindow(hwnd)) still->surfaceDrawn = still->surfaceDrawn || !IsEmpty(drawn);
    }
  }
  return w->hasUpdate;
}

// UpdateWindow
void UpdateWindow(HWND hwnd) {
  Window* w = CheckWindow(hwnd);
  if (!w) return;
  if (w->hasUpdate && (w->style & WS_VISIBLE) && !w->minimized) SendMessage(hwnd, WM_PAINT, 0, 0);
  // The paint handler may have destroyed the window, so it is looked up again.
  if (!(w = GetWindow(hwnd))) return;
  // Works on a copy, because handlers run by the loop can change the list of children.
  std::vector<HWND> children = w->children;
  for (HWND c : children) UpdateWindow(c);
}

// ScrollWindow
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  Window* w = CheckWindow(hwnd);
  if (!w || (dx == 0 && dy == 0)) return;
  RECT client = ClientRect(*w);
  RECT area = scroll ? Intersect(*scroll, client) : client;
  RECT limit = clip ? Intersect(*clip, client) : client;
  if (Bitmap* b = LookupBitmap(w->surface)) MovePixels(*b, area, limit, dx, dy);

  // Pending updates move with the pixels (for a whole-window scroll).
  if (!scroll && w->hasUpdate) {
    RECT moved = Intersect(Offset(w->update, dx, dy), limit);
    w->hasUpdate = !IsEmpty(moved);
    w->update = moved;
  }
  // The uncovered strips: the parts of the area no pixels moved into.
  RECT visible = Intersect(area, limit);
  // The strip is capped at the visible area: with x from 0 to 200, dx = 30 uncovers 0..30, while
  // dx = 300 uncovers all of it.
  if (dx > 0) InvalidateClient(*w, {visible.left, visible.top, static_cast<int16_t>(std::min<int>(visible.left + dx, visible.right)), visible.bottom}, true);
  if (dx < 0) InvalidateClient(*w, {static_cast<int16_t>(std::max<int>(visible.right + dx, visible.left)), visible.top, visible.right, visible.bottom}, true);
  if (dy > 0) InvalidateClient(*w, {visible.left, visible.top, visible.right, static_cast<int16_t>(std::min<int>(visible.top + dy, visible.bottom))}, true);
  if (dy < 0) InvalidateClient(*w, {visible.left, static_cast<int16_t>(std::max<int>(visible.bottom + dy, visible.top)), visible.right, visible.bottom}, true);

  // Child windows move along only when the whole client area scrolls, and their new positions are
  // passed on through UpdateGeometry.
  if (!scroll) {
    for (HWND c : w->children) {
      Window* child = GetWindow(c);
      if (!child) continue;
      child->rect = Offset(child->rect, dx, dy);
      UpdateGeometry(*child);
    }
  }
  Present(*w, visible);
}
