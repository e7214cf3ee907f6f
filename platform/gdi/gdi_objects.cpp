// GDI object and device-context tables, memory DCs and object selection.
#include "gdi_objects.h"

#include <cstdlib>

#include "kernel/handle_table.h"

namespace {

HandleTable<GdiObject>& Objects() {
  static HandleTable<GdiObject> table;
  return table;
}

HandleTable<DeviceContext>& Dcs() {
  static HandleTable<DeviceContext> table;
  return table;
}

// The 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP DefaultBitmap() {
  static HBITMAP stock = [] {
    std::unique_ptr<Bitmap> b = NewBitmap(1, 1, 1, true);
    b->stock = true;
    return AddGdiObject(std::move(b));
  }();
  return stock;
}

HDC NewMemoryDc() {
  auto dc = std::make_unique<DeviceContext>();
  dc->bitmap = DefaultBitmap();
  Bitmap* b = LookupBitmap(dc->bitmap);
  if (!b) return 0;
  HDC h = Dcs().Add(std::move(dc));
  if (h) ++b->selections;
  return h;
}

}  // namespace

Bitmap::~Bitmap() { std::free(memory); }

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object) { return Objects().Add(std::move(object)); }

GdiObject* LookupGdiObject(HGDIOBJ h) { return Objects().Get(h); }

Bitmap* LookupBitmap(HGDIOBJ h) {
  GdiObject* o = Objects().Get(h);
  return o && o->kind == GdiKind::kBitmap ? static_cast<Bitmap*>(o) : nullptr;
}

DeviceContext* LookupDc(HDC h) { return Dcs().Get(h); }

Bitmap* SelectedBitmap(HDC dc) {
  DeviceContext* d = LookupDc(dc);
  return d ? LookupBitmap(d->bitmap) : nullptr;
}

std::unique_ptr<Bitmap> NewBitmap(int width, int height, int bitCount, bool topDown) {
  if (width <= 0 || height <= 0) return nullptr;
  uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  uint64_t bytes = stride * static_cast<uint64_t>(height);
  if (bytes > kMaxBitmapBytes) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->memory = static_cast<BYTE*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!b->memory) return nullptr;
  b->width = width;
  b->height = height;
  b->bitCount = bitCount;
  b->stride = static_cast<int>(stride);
  b->topDown = topDown;
  return b;
}

// WinGCreateDC
HDC WinGCreateDC() { return NewMemoryDc(); }

// CreateCompatibleDC
HDC CreateCompatibleDC(HDC) { return NewMemoryDc(); }

// DeleteDC: the selected object is released, not deleted.
BOOL DeleteDC(HDC h) {
  std::unique_ptr<DeviceContext> dc = Dcs().Remove(h);
  if (!dc) return FALSE;
  if (GdiObject* o = LookupGdiObject(dc->bitmap)) --o->selections;
  return TRUE;
}

// SelectObject
HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
  DeviceContext* dc = LookupDc(h);
  Bitmap* b = LookupBitmap(object);
  if (!dc || !b) return 0;
  HGDIOBJ previous = dc->bitmap;
  if (previous == object) return previous;
  if (GdiObject* old = LookupGdiObject(previous)) --old->selections;
  ++b->selections;
  dc->bitmap = object;
  return previous;
}

// DeleteObject
BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* o = LookupGdiObject(h);
  if (!o || o->stock || o->selections > 0) return FALSE;
  Objects().Remove(h);
  return TRUE;
}
