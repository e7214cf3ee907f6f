#include "smooth_enlarge.h"

#include <new>

#include "dib_image.h"

namespace {

constexpr size_t kSmoothColorsOffset = kSmoothStateOffset + 64;
static_assert(sizeof(SmoothState) <= kSmoothColorsOffset - kSmoothStateOffset);
static_assert(kSmoothColorsOffset + sizeof(SmoothColors) <= kSmoothColumnStepOffset);
static_assert(kSmoothBandOffset + kSmoothBandBytes <= kSmoothStateOffset);
// The widest enlargement the column table allows still fits a source row
// and its inserted row into one band.
static_assert(2 * ((3 * (2 * kSmoothMaxColumns - 1) + 3) / 4 * 4) <= kSmoothBandBytes);

constexpr int kColorMask = 0x0F;  // 16-colour pictures use indexes 0..15
constexpr int kPackedShiftBlue = 20, kPackedShiftGreen = 10, kPackedShiftRed = 0;
constexpr uint32_t kPackedChannel = 0x3FF;

BITMAPINFOHEADER* Header(BYTE* block) { return reinterpret_cast<BITMAPINFOHEADER*>(block); }
SmoothState* State(BYTE* block) {
  return std::launder(reinterpret_cast<SmoothState*>(block + kSmoothStateOffset));
}
SmoothColors* Colors(BYTE* block) {
  return std::launder(reinterpret_cast<SmoothColors*>(block + kSmoothColorsOffset));
}

BYTE Half(int a, int b) { return static_cast<BYTE>((a + b) / 2); }

BYTE QuarterOf(uint32_t sum, int shift) {
  return static_cast<BYTE>(((sum >> shift) & kPackedChannel) >> 2);
}

void PrepareColors(SmoothColors* c, const RGBQUAD* colors) {
  for (int a = 0; a < 16; ++a) {
    c->single[a] = {colors[a].rgbBlue, colors[a].rgbGreen, colors[a].rgbRed, 0};
    c->packed[a] = uint32_t{colors[a].rgbBlue} << kPackedShiftBlue |
                   uint32_t{colors[a].rgbGreen} << kPackedShiftGreen |
                   uint32_t{colors[a].rgbRed} << kPackedShiftRed;
  }
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b)
      c->avg2[a][b] = {Half(colors[a].rgbBlue, colors[b].rgbBlue),
                       Half(colors[a].rgbGreen, colors[b].rgbGreen),
                       Half(colors[a].rgbRed, colors[b].rgbRed), 0};
}

// Writes one 24-bit pixel (blue, green, red) and advances.
void Put(BYTE*& out, const RGBQUAD& c) {
  out[0] = c.rgbBlue;
  out[1] = c.rgbGreen;
  out[2] = c.rgbRed;
  out += 3;
}

// The centre of a 2 x 2 neighbourhood: each channel the sum of four over 4.
void PutCentre(BYTE*& out, const SmoothColors& c, int p, int q, int pUp, int qUp) {
  uint32_t sum = c.packed[p] + c.packed[q] + c.packed[pUp] + c.packed[qUp];
  Put(out, {QuarterOf(sum, kPackedShiftBlue), QuarterOf(sum, kPackedShiftGreen),
            QuarterOf(sum, kPackedShiftRed), 0});
}

}  // namespace

void BuildStepTable(BYTE* table, int32_t n, int32_t m) {
  if (n <= 0) return;
  for (int32_t i = 0; i + 1 < n; ++i) {
    int64_t f0 = int64_t{i} * (m - 1) / (n - 1);
    int64_t f1 = int64_t{i + 1} * (m - 1) / (n - 1);
    table[i] = f1 - f0 == 2 ? 1 : 0;
  }
  table[n - 1] = 0;
}

int SmoothEnlargeFits(int32_t bw, int32_t bh, int32_t dw, int32_t dh) {
  if (bw < 2 || bh < 2 || dw <= bw || dh <= bh) return 0;
  if (dw > 2 * bw - 1 || dh > 2 * bh - 1) return 0;
  return bw <= kSmoothMaxColumns && bh <= kSmoothMaxRows ? 1 : 0;
}

int BeginSmoothEnlarge(BYTE* block, const SmoothPicture& picture) {
  const SmoothPicture& p = picture;
  if (!block || !p.bits || !p.colors || p.stride <= 0 || p.left < 0 || p.top < 0 ||
      !SmoothEnlargeFits(p.bw, p.bh, p.dw, p.dh))
    return 0;
  BITMAPINFOHEADER* h = Header(block);
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = p.dw;
  h->biHeight = 0;
  h->biPlanes = 1;
  h->biBitCount = 24;
  h->biCompression = BI_RGB;
  int32_t rowBytes = RoundRowBytes(static_cast<uint16_t>(3 * p.dw));
  new (block + kSmoothStateOffset) SmoothState{
      p.bits + int64_t{p.top + p.bh - 1} * p.stride + p.left,  // bottom-left of the box
      p.stride, p.bw, p.bh, rowBytes, static_cast<int32_t>(kSmoothBandBytes / rowBytes), p.bh};
  PrepareColors(new (block + kSmoothColorsOffset) SmoothColors, p.colors);
  BuildStepTable(block + kSmoothColumnStepOffset, p.bw, p.dw);
  BuildStepTable(block + kSmoothRowStepOffset, p.bh, p.dh);
  return 1;
}

// Each source row gives one output row; a row whose step is 1 gives a
// second, averaged with the source row above, directly above it. Within a
// row, a column whose step is 1 is followed by the average with its right
// neighbour (and, in the averaged row, by the centre of the four).
int NextSmoothBand(BYTE* block) {
  SmoothState& s = *State(block);
  const SmoothColors& c = *Colors(block);
  const BYTE* columnStep = block + kSmoothColumnStepOffset;
  const BYTE* rowStep = block + kSmoothRowStepOffset;
  BYTE* band = block + kSmoothBandOffset;
  int rows = 0;
  while (s.rowsLeft > 0 && rows < s.bandLimit - 1) {
    int32_t r = s.bh - s.rowsLeft;  // counted from the bottom of the box
    const BYTE* row = s.source - int64_t{r} * s.stride;
    const bool doubled = rowStep[r] != 0;  // never for the top row: row - stride stays in the box
    const BYTE* up = doubled ? row - s.stride : row;
    BYTE* out = band + int64_t{rows} * s.rowBytes;
    BYTE* outUp = out + s.rowBytes;
    for (int32_t i = 0; i < s.bw; ++i) {
      int p = row[i] & kColorMask;
      int pUp = up[i] & kColorMask;
      Put(out, c.single[p]);
      if (doubled) Put(outUp, c.avg2[p][pUp]);
      if (columnStep[i]) {  // never for the last column
        int q = row[i + 1] & kColorMask;
        int qUp = up[i + 1] & kColorMask;
        Put(out, c.avg2[p][q]);
        if (doubled) PutCentre(outUp, c, p, q, pUp, qUp);
      }
    }
    rows += doubled ? 2 : 1;
    --s.rowsLeft;
  }
  Header(block)->biHeight = rows;
  return rows;
}

int DrawSmoothEnlarged(HDC hdc, const SmoothPicture& picture, int x, int y) {
  HGLOBAL handle = GlobalAlloc(GHND, kSmoothBlockBytes);
  BYTE* block = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
  int done = block && BeginSmoothEnlarge(block, picture);
  if (done) {
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(block);
    const BYTE* band = block + kSmoothBandOffset;
    int yBottom = y + picture.dh;
    for (int rows; (rows = NextSmoothBand(block)) != 0;) {
      yBottom -= rows;
      SetDIBitsToDevice(hdc, x, yBottom, picture.dw, rows, 0, 0, 0, rows, band, info,
                        DIB_RGB_COLORS);
    }
  }
  if (block) GlobalUnlock(handle);
  if (handle) GlobalFree(handle);
  return done;
}
