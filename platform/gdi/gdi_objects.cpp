// GDI object and device-context tables: stock objects, pens, brushes,
// fonts, bitmaps, memory and window DCs, object selection and the DC's
// attributes.
#include "gdi_objects.h"

#include <cstdlib>
#include <cstring>

#include "kernel/handle_table.h"
#include "kernel/live_handles.h"

namespace {

// The function-local static is built on the first call, so the table is ready even if another
// file's static initialiser creates the first object. Dcs below works the same way.
HandleTable<GdiObject>& Objects() {
  static HandleTable<GdiObject> table;
  return table;
}

HandleTable<DeviceContext>& Dcs() {
  static HandleTable<DeviceContext> table;
  return table;
}

// The flag is set before the move, because ownership passes to the table and the local pointer is
// empty afterwards. DeleteObject refuses objects that carry this flag.
HGDIOBJ AddStock(std::unique_ptr<GdiObject> object) {
  object->stock = true;
  return AddGdiObject(std::move(object));
}

HGDIOBJ StockPen(bool null, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->null = null;
  p->color = color;
  return AddStock(std::move(p));
}

HGDIOBJ StockBrush(bool null, COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->null = null;
  b->color = color;
  return AddStock(std::move(b));
}

// The system font: 16-pixel cells of the rasterizer's default face.
HGDIOBJ StockFont() {
  auto f = std::make_unique<Font>();
  f->logFont.lfHeight = 16;
  f->logFont.lfWeight = FW_NORMAL;
  f->logFont.lfCharSet = SHIFTJIS_CHARSET;
  return AddStock(std::move(f));
}

// The default palette: the 20 static colours, 10 at each end.
HGDIOBJ StockPalette() {
  static constexpr PALETTEENTRY kStatic[20] = {
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
      {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
      {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
      {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
      {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
  auto p = std::make_unique<Palette>();
  p->count = 20;
  // Fills the first 20 entries, 4 bytes each. GetObject reports count, not the capacity of the
  // array.
  std::memcpy(p->entries, kStatic, sizeof kStatic);
  return AddStock(std::move(p));
}

// The stock objects by index; 0 where an index has none.
struct StockTable {
  // Slots 9 to 12 and 14 stay 0, so GetStockObject returns 0 for them. HOLLOW_BRUSH shares slot 5
  // with NULL_BRUSH.
  HGDIOBJ objects[DEFAULT_PALETTE + 1] = {};
  HBITMAP defaultBitmap = 0;  // the 1 x 1 monochrome bitmap of new memory DCs
};

// The lambda runs once, on the first call; later calls return the same handles. NewDc and
// GetStockObject both come through here, so neither needs a separate setup call.
const StockTable& Stock() {
  static StockTable stock = [] {
    StockTable t;
    t.objects[WHITE_BRUSH] = StockBrush(false, RGB(255, 255, 255));
    t.objects[LTGRAY_BRUSH] = StockBrush(false, RGB(192, 192, 192));
    t.objects[GRAY_BRUSH] = StockBrush(false, RGB(128, 128, 128));
    t.objects[DKGRAY_BRUSH] = StockBrush(false, RGB(64, 64, 64));
    t.objects[BLACK_BRUSH] = StockBrush(false, RGB(0, 0, 0));
    t.objects[NULL_BRUSH] = StockBrush(true, 0);
    t.objects[WHITE_PEN] = StockPen(false, RGB(255, 255, 255));
    t.objects[BLACK_PEN] = StockPen(false, RGB(0, 0, 0));
    t.objects[NULL_PEN] = StockPen(true, 0);
    t.objects[SYSTEM_FONT] = StockFont();
    t.objects[DEFAULT_PALETTE] = StockPalette();
    // If this allocation fails, defaultBitmap stays 0 and NewDc refuses to make memory DCs.
    // Otherwise all new memory DCs share this one bitmap, each adding to its selection count.
    std::unique_ptr<Bitmap> b = NewBitmap(1, 1, 1, true);
    if (b) t.defaultBitmap = AddStock(std::move(b));
    return t;
  }();
  return stock;
}

// selections counts the DC slots holding the object, and DeleteObject fails while it is above 0.
// Each Retain needs one matching Release. A handle that is not in the table is ignored.
void Retain(HGDIOBJ h) {
  if (GdiObject* o = LookupGdiObject(h)) ++o->selections;
}

void Release(HGDIOBJ h) {
  if (GdiObject* o = LookupGdiObject(h)) --o->selections;
}

// A new DC on bitmap with the stock pen, brush, font and palette.
HDC NewDc(HBITMAP bitmap, bool surface) {
  const StockTable& stock = Stock();
  // Rejects 0 and handles of other kinds before any selection is counted.
  if (!LookupBitmap(bitmap)) return 0;
  auto dc = std::make_unique<DeviceContext>();
  dc->bitmap = bitmap;
  dc->surface = surface;
  dc->pen = stock.objects[BLACK_PEN];
  dc->brush = stock.objects[WHITE_BRUSH];
  dc->font = stock.objects[SYSTEM_FONT];
  dc->palette = stock.objects[DEFAULT_PALETTE];
  // Keeps a way to reach the DC after the unique_ptr is moved into the table. If Add fails, the
  // function returns before d is used and before any count is raised, so nothing has to be undone.
  DeviceContext* d = dc.get();
  HDC h = Dcs().Add(std::move(dc));
  if (!h) return 0;
  for (HGDIOBJ o : {d->bitmap, d->pen, d->brush, d->font, d->palette}) Retain(o);
  return h;
}

BOOL FreeDc(HDC h, bool surface) {
  DeviceContext* d = LookupDc(h);
  // The kinds must match: DeleteDC cannot free a surface DC, and DeleteSurfaceDc cannot free a
  // memory DC.
  if (!d || d->surface != surface) return FALSE;
  // Must come before Remove, which destroys the DC that d points to.
  for (HGDIOBJ o : {d->bitmap, d->pen, d->brush, d->font, d->palette}) Release(o);
  Dcs().Remove(h);
  return TRUE;
}

// Puts object into slot, moving the selection count; returns the old one.
HGDIOBJ Swap(HGDIOBJ* slot, HGDIOBJ object) {
  HGDIOBJ previous = *slot;
  // Selecting the object already in the slot leaves its count alone. Replacing the black pen with
  // a new pen lowers the black pen's count by one and raises the new pen's from 0 to 1, so the new
  // pen cannot be deleted until it is swapped out again.
  if (previous != object) {
    Release(previous);
    Retain(object);
    *slot = object;
  }
  return previous;
}

}  // namespace

size_t LiveGdiObjectCount() { return Objects().Count(); }
size_t LiveDcCount() { return Dcs().Count(); }

// Pairs with the calloc in NewBitmap. GetObject hands out this same pointer as bmBits, so a
// program's copy of it dangles once the bitmap is deleted.
Bitmap::~Bitmap() { std::free(memory); }

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object) { return Objects().Add(std::move(object)); }

GdiObject* LookupGdiObject(HGDIOBJ h) { return Objects().Get(h); }

Bitmap* LookupBitmap(HGDIOBJ h) {
  GdiObject* o = Objects().Get(h);
  // The kind is checked before the cast, so a pen or font handle gives null rather than a misread
  // object.
  return o && o->kind == GdiKind::kBitmap ? static_cast<Bitmap*>(o) : nullptr;
}

DeviceContext* LookupDc(HDC h) { return Dcs().Get(h); }

Bitmap* SelectedBitmap(HDC dc) {
  DeviceContext* d = LookupDc(dc);
  return d ? LookupBitmap(d->bitmap) : nullptr;
}

std::unique_ptr<Bitmap> NewBitmap(int width, int height, int bitCount, bool topDown) {
  if (width <= 0 || height <= 0) return nullptr;
  // Rounds rows up to 4 bytes: 10 pixels at 8 bits are 80 bits, (80 + 31) / 32 = 3 units, 12
  // bytes. The 64-bit arithmetic holds even the largest int sizes at 32 bits per pixel, so the
  // limit check below sees the true size.
  uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  uint64_t bytes = stride * static_cast<uint64_t>(height);
  // With height at least 1, this also bounds stride by 512 MB, so the later cast to int cannot
  // overflow.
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
HDC WinGCreateDC() { return NewDc(Stock().defaultBitmap, false); }

// CreateCompatibleDC
HDC CreateCompatibleDC(HDC) { return NewDc(Stock().defaultBitmap, false); }

// DeleteDC: the selected objects are released, not deleted.
BOOL DeleteDC(HDC h) { return FreeDc(h, false); }

HDC CreateSurfaceDc(HBITMAP surface, const RECT& clip) {
  HDC h = NewDc(surface, true);
  if (h) SetDcClip(h, clip);
  return h;
}

void SetDcClip(HDC h, const RECT& clip) {
  if (DeviceContext* d = LookupDc(h)) {
    d->clipped = true;
    d->clip = clip;
  }
}

BOOL DeleteSurfaceDc(HDC h, RECT* drawn) {
  const DeviceContext* d = LookupDc(h);
  // The rectangle is read before FreeDc destroys the DC. For an invalid handle or a memory DC,
  // *drawn is left untouched and the result is FALSE.
  if (drawn && d && d->surface) *drawn = d->drawn;
  return FreeDc(h, true);
}

// SelectObject
HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
  DeviceContext* dc = LookupDc(h);
  GdiObject* o = LookupGdiObject(object);
  if (!dc || !o) return 0;
  switch (o->kind) {
    case GdiKind::kBitmap:
      // A surface DC stays on the bitmap it was created with.
      if (dc->surface) return 0;
      // A clip set for the old bitmap does not carry over, even when the same bitmap is selected
      // again.
      dc->clipped = false;
      return Swap(&dc->bitmap, object);
    case GdiKind::kPen: return Swap(&dc->pen, object);
    case GdiKind::kBrush: return Swap(&dc->brush, object);
    case GdiKind::kFont: return Swap(&dc->font, object);
    case GdiKind::kPalette: return 0;
  }
  return 0;
}

// SelectPalette: the background flag changes nothing in a simulated
// system palette that holds one logical palette at a time.
HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL) {
  DeviceContext* dc = LookupDc(h);
  GdiObject* o = LookupGdiObject(palette);
  if (!dc || !o || o->kind != GdiKind::kPalette) return 0;
  return Swap(&dc->palette, palette);
}

// DeleteObject
BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* o = LookupGdiObject(h);
  // An object selected into two DCs must be replaced in both, or those DCs deleted, before this
  // succeeds.
  if (!o || o->stock || o->selections > 0) return FALSE;
  Objects().Remove(h);
  return TRUE;
}

// GetStockObject
HGDIOBJ GetStockObject(int index) {
  const StockTable& stock = Stock();
  return index >= 0 && index <= DEFAULT_PALETTE ? stock.objects[index] : 0;
}

// CreatePen
HPEN CreatePen(int style, int width, COLORREF color) {
  // Width is checked but not stored, since 0 and 1 both mean one pixel.
  if ((style != PS_SOLID && style != PS_NULL) || width < 0 || width > 1) return 0;
  auto p = std::make_unique<Pen>();
  p->null = style == PS_NULL;
  p->color = color;
  return AddGdiObject(std::move(p));
}

// CreateSolidBrush
HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->color = color;
  return AddGdiObject(std::move(b));
}

// CreateFontIndirect
HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return 0;
  auto f = std::make_unique<Font>();
  f->logFont = *font;
  // Forces termination, so at most 31 bytes of the face name are kept.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddGdiObject(std::move(f));
}

// CreateCompatibleBitmap
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  std::unique_ptr<Bitmap> b = NewBitmap(width, height, 32, true);
  return b ? AddGdiObject(std::move(b)) : 0;
}

// GetObject
int GetObject(HGDIOBJ h, int size, void* buffer) {
  GdiObject* o = LookupGdiObject(h);
  if (!o || !buffer || size <= 0) return 0;
  switch (o->kind) {
    case GdiKind::kBitmap: {
      const Bitmap* b = static_cast<Bitmap*>(o);
      // Stride is often the first to exceed 32767: a 32-bit bitmap 8191 pixels wide has 32764-byte
      // rows and passes, while 8192 gives 32768 and fails.
      if (b->width > INT16_MAX || b->height > INT16_MAX || b->stride > INT16_MAX) return 0;
      BITMAP bm = {0, static_cast<int16_t>(b->width), static_cast<int16_t>(b->height),
                   static_cast<int16_t>(b->stride), 1, static_cast<BYTE>(b->bitCount), b->memory};
      // A short buffer gets only the leading bytes; size 4 yields bmType and bmWidth.
      size = size < static_cast<int>(sizeof bm) ? size : static_cast<int>(sizeof bm);
      std::memcpy(buffer, &bm, size);
      return size;
    }
    case GdiKind::kFont: {
      size = size < static_cast<int>(sizeof(LOGFONT)) ? size : static_cast<int>(sizeof(LOGFONT));
      std::memcpy(buffer, &static_cast<Font*>(o)->logFont, size);
      return size;
    }
    case GdiKind::kPalette: {
      // Unlike bitmaps and fonts, the count is never cut short: the caller gets both bytes or
      // nothing.
      if (size < static_cast<int>(sizeof(WORD))) return 0;
      WORD count = static_cast<WORD>(static_cast<Palette*>(o)->count);
      std::memcpy(buffer, &count, sizeof count);
      return sizeof count;
    }
    case GdiKind::kPen:
    case GdiKind::kBrush: return 0;
  }
  return 0;
}

// SetBkMode
int SetBkMode(HDC h, int mode) {
  DeviceContext* dc = LookupDc(h);
  // An unknown mode leaves the DC unchanged; 0 is neither mode, so it can signal failure.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

// GetBkMode
int GetBkMode(HDC h) {
  DeviceContext* dc = LookupDc(h);
  return dc ? dc->bkMode : 0;
}

// SetBkColor
COLORREF SetBkColor(HDC h, COLORREF color) {
  DeviceContext* dc = LookupDc(h);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->bkColor;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, so a later call's
  // return value stays distinct from failure. SetTextColor does the same.
  dc->bkColor = color & 0xFFFFFF;
  return previous;
}

// GetBkColor
COLORREF GetBkColor(HDC h) {
  DeviceContext* dc = LookupDc(h);
  return dc ? dc->bkColor : CLR_INVALID;
}

// SetTextColor
COLORREF SetTextColor(HDC h, COLORREF color) {
  DeviceContext* dc = LookupDc(h);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColor;
  dc->textColor = color & 0xFFFFFF;
  return previous;
}

// GetTextColor
COLORREF GetTextColor(HDC h) {
  DeviceContext* dc = LookupDc(h);
  return dc ? dc->textColor : CLR_INVALID;
}
