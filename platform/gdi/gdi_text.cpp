// Text: TextOut, extents and metrics through the desktop's text section
// (user/desktop.h). gdi cuts the text to whole characters and fills the opaque
// background itself; the rasterizer paints glyphs only.
#include "raster.h"
#include "user/desktop.h"

namespace {

const TextRasterizer* g_rasterizer = nullptr;

const LOGFONT* SelectedFont(const DeviceContext* dc) {
  const GdiObject* o = LookupGdiObject(dc->font);
  return o && o->kind == GdiKind::kFont ? &static_cast<const Font*>(o)->logFont : nullptr;
}

// The first count bytes without a double-byte character that count cuts.
int WholeCharacters(const char* text, int count) {
  int i = 0;
  while (i < count) {
    int n = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
    if (i + n > count) break;
    i += n;
  }
  return i;
}

// A request for the DC's font and colour, without a target.
bool Prepare(HDC h, const char* text, int count, TextRequest* request) {
  DeviceContext* dc = LookupDc(h);
  const LOGFONT* font = dc ? SelectedFont(dc) : nullptr;
  if (!font || (!text && count) || count < 0) return false;
  *request = {};
  request->text = text;
  request->count = WholeCharacters(text, count);
  request->font = font;
  request->textColor = dc->textColor;
  return true;
}

SIZE Measure(const TextRequest& request) {
  SIZE size = {0, 0};
  if (g_rasterizer && g_rasterizer->measure && !g_rasterizer->measure(request, &size))
    size = {0, 0};
  return size;
}

}  // namespace

void SetTextRasterizer(const TextRasterizer* rasterizer) { g_rasterizer = rasterizer; }

// TextOut
BOOL TextOut(HDC h, int x, int y, const char* text, int count) {
  Canvas c;
  TextRequest request;
  if (!OpenCanvas(h, &c) || !Prepare(h, text, count, &request)) return FALSE;
  // Glyphs are drawn into 32-bit top-down bitmaps whose clip fits a RECT.
  if (!g_rasterizer || !g_rasterizer->draw || c.bitmap->bitCount != 32 || !c.bitmap->topDown ||
      c.right > INT16_MAX || c.bottom > INT16_MAX)
    return FALSE;
  if (request.count == 0 || c.Empty()) return TRUE;
  // The glyphs stay inside the text's box.
  SIZE box = Measure(request);
  c.Touch(x, y, int64_t{x} + box.cx, int64_t{y} + box.cy);
  if (c.dc->bkMode == OPAQUE)
    c.Fill(x, y, int64_t{x} + box.cx, int64_t{y} + box.cy, c.Value(c.dc->bkColor));
  request.pixels = reinterpret_cast<uint32_t*>(c.bitmap->memory);
  request.width = c.bitmap->width;
  request.height = c.bitmap->height;
  request.stride = c.bitmap->stride;
  request.clip = {static_cast<int16_t>(c.left), static_cast<int16_t>(c.top),
                  static_cast<int16_t>(c.right), static_cast<int16_t>(c.bottom)};
  request.x = x;
  request.y = y;
  return g_rasterizer->draw(request) ? TRUE : FALSE;
}

// GetTextExtent
DWORD GetTextExtent(HDC h, const char* text, int count) {
  TextRequest request;
  if (!Prepare(h, text, count, &request)) return 0;
  SIZE size = Measure(request);
  return static_cast<WORD>(size.cx) | (static_cast<DWORD>(static_cast<WORD>(size.cy)) << 16);
}

// GetTextMetrics
BOOL GetTextMetrics(HDC h, TEXTMETRIC* metrics) {
  DeviceContext* dc = LookupDc(h);
  const LOGFONT* font = dc ? SelectedFont(dc) : nullptr;
  if (!font || !metrics) return FALSE;
  *metrics = {};
  if (!g_rasterizer || !g_rasterizer->metrics) return FALSE;
  if (g_rasterizer->metrics(*font, metrics)) return TRUE;
  *metrics = {};
  return FALSE;
}
