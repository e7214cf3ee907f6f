// Lines, rectangles and pixels with the original's pixel rules: LineTo
// leaves out its end point, Rectangle leaves out its right column and
// bottom row, and every primitive clips to the DC's canvas.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster.h"

namespace {

const Pen* SelectedPen(const DeviceContext* dc) {
  const GdiObject* o = LookupGdiObject(dc->pen);
  return o && o->kind == GdiKind::kPen ? static_cast<const Pen*>(o) : nullptr;
}

const Brush* BrushOf(HGDIOBJ h) {
  const GdiObject* o = LookupGdiObject(h);
  return o && o->kind == GdiKind::kBrush ? static_cast<const Brush*>(o) : nullptr;
}

// Pixels from (x0, y0) towards (x1, y1), the end point left out. Step k of
// the major axis puts the minor coordinate at k * minor / major rounded to
// the nearest, halves away from the start: the pixels Bresenham's walk
// chooses, computed per step so that only the steps inside the canvas are
// visited.
void DrawLine(const Canvas& c, int x0, int y0, int x1, int y1, uint32_t value) {
  int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int64_t steps = std::llabs(major);
  if (steps == 0) return;
  int majorStep = major > 0 ? 1 : -1;
  int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  int64_t lo = xMajor ? c.left : c.top, hi = (xMajor ? c.right : c.bottom) - 1;
  // Steps k in [first, last] whose major coordinate lies in [lo, hi].
  int64_t first, last;
  if (majorStep > 0)
    first = lo - majorStart, last = hi - majorStart;
  else
    first = majorStart - hi, last = majorStart - lo;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, steps - 1);
  int64_t absMinor = std::llabs(minor);
  int minorStep = minor >= 0 ? 1 : -1;
  for (int64_t k = first; k <= last; ++k) {
    int64_t m = minorStart + minorStep * ((2 * k * absMinor + steps) / (2 * steps));
    int64_t a = majorStart + majorStep * k;
    int64_t x = xMajor ? a : m, y = xMajor ? m : a;
    if (c.Contains(static_cast<int>(x), static_cast<int>(y)))
      c.Put(static_cast<int>(x), static_cast<int>(y), value);
  }
}

// The outline pixels of a filled shape given by one span [l, r) per row:
// the pixels with a 4-neighbour outside the shape. In a row those are its
// two ends and the parts that the rows above and below do not cover, so
// the outline costs its length, not the shape's area.
void DrawSpans(const Canvas& c, int top, const std::vector<std::pair<int, int>>& spans,
               const Pen* pen, const Brush* brush) {
  int rows = static_cast<int>(spans.size());
  auto spanOf = [&](int row) {
    return row >= 0 && row < rows ? spans[row] : std::pair<int, int>{0, 0};
  };
  for (int row = 0; row < rows; ++row) {
    int y = top + row;
    if (y < c.top || y >= c.bottom) continue;
    auto [l, r] = spans[row];
    if (brush && !brush->null) c.Fill(l, y, r, y + 1, c.Value(brush->color));
    if (!pen || pen->null || l >= r) continue;
    uint32_t value = c.Value(pen->color);
    c.Fill(l, y, l + 1, y + 1, value);
    c.Fill(r - 1, y, r, y + 1, value);
    for (int neighbour : {row - 1, row + 1}) {
      auto [nl, nr] = spanOf(neighbour);
      if (nl >= nr) {
        c.Fill(l, y, r, y + 1, value);
        continue;
      }
      c.Fill(l, y, std::min(r, nl), y + 1, value);
      c.Fill(std::max(l, nr), y, r, y + 1, value);
    }
  }
}

// Orders a pair of the platform's 16-bit coordinates.
void Normalise(int* a, int* b) {
  *a = std::clamp(*a, INT16_MIN, INT16_MAX), *b = std::clamp(*b, INT16_MIN, INT16_MAX);
  if (*a > *b) std::swap(*a, *b);
}

}  // namespace

// MoveTo
DWORD MoveTo(HDC h, int x, int y) {
  DeviceContext* dc = LookupDc(h);
  if (!dc) return 0;
  DWORD old = static_cast<WORD>(dc->x) | (static_cast<DWORD>(static_cast<WORD>(dc->y)) << 16);
  dc->x = x, dc->y = y;
  return old;
}

// MoveToEx
BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  DeviceContext* dc = LookupDc(h);
  if (!dc) return FALSE;
  if (old) *old = {static_cast<int16_t>(dc->x), static_cast<int16_t>(dc->y)};
  dc->x = x, dc->y = y;
  return TRUE;
}

// LineTo
BOOL LineTo(HDC h, int x, int y) {
  DeviceContext* dc = LookupDc(h);
  if (!dc) return FALSE;
  Canvas c;
  bool drawn = OpenCanvas(h, &c);
  const Pen* pen = SelectedPen(dc);
  if (drawn && pen && !pen->null) {
    c.Touch(std::min(dc->x, x), std::min(dc->y, y), int64_t{std::max(dc->x, x)} + 1,
            int64_t{std::max(dc->y, y)} + 1);
    DrawLine(c, dc->x, dc->y, x, y, c.Value(pen->color));
  }
  dc->x = x, dc->y = y;  // moves even where nothing can be drawn
  return drawn;
}

// Rectangle
BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  return RoundRect(h, left, top, right, bottom, 0, 0);
}

// RoundRect: each row of the shape is one span. A corner is a quarter of
// an ellipse of w x h whose outline runs through pixel centres: row i of a
// corner is cut by the ellipse at that row's centre.
BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int w, int hgt) {
  Canvas c;
  if (!OpenCanvas(h, &c)) return FALSE;
  Normalise(&left, &right);
  Normalise(&top, &bottom);
  int width = right - left, height = bottom - top;
  if (width == 0 || height == 0) return TRUE;
  const Pen* pen = SelectedPen(c.dc);
  const Brush* brush = BrushOf(c.dc->brush);
  // The rows inside the canvas, and one beyond each side: those only decide
  // which pixels are outline.
  int firstRow = std::max(0, c.top - top - 1), lastRow = std::min(height, c.bottom - top + 1);
  if (firstRow >= lastRow) return TRUE;
  // Radii between pixel centres; the corner's centre row and column.
  double rx = std::min(std::abs(w), width) / 2.0 - 0.5, ry = std::min(std::abs(hgt), height) / 2.0 - 0.5;
  std::vector<std::pair<int, int>> spans(lastRow - firstRow);
  for (int row = firstRow; row < lastRow; ++row) {
    double v = std::max({0.0, ry - row, row - (height - 1 - ry)});
    int inset = 0;
    if (v > 0 && rx > 0)
      inset = static_cast<int>(std::floor(rx - rx * std::sqrt(std::max(0.0, 1 - (v / ry) * (v / ry))) + 0.5));
    spans[row - firstRow] = {left + inset, right - inset};
  }
  DrawSpans(c, top + firstRow, spans, pen, brush);
  return TRUE;
}

// FillRect
int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  Canvas c;
  const Brush* b = BrushOf(brush);
  if (!rect || !b || !OpenCanvas(h, &c)) return 0;
  if (!b->null) c.Fill(rect->left, rect->top, rect->right, rect->bottom, c.Value(b->color));
  return 1;
}

// SetPixel
COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  Canvas c;
  if (!OpenCanvas(h, &c) || !c.Contains(x, y)) return CLR_INVALID;
  c.Touch(x, y, int64_t{x} + 1, int64_t{y} + 1);
  c.Put(x, y, c.Value(color));
  return c.Get(x, y);
}

// GetPixel
COLORREF GetPixel(HDC h, int x, int y) {
  Canvas c;
  if (!OpenCanvas(h, &c) || !c.Contains(x, y)) return CLR_INVALID;
  return c.Get(x, y);
}
