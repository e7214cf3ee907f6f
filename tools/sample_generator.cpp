// kovasamples OUTDIR: draws the sample pictures bundled with Kova and writes
// them with the system's own MAG and Pi encoders. Everything is computed in
// integers from fixed seeds, so every run writes the same bytes.
//
// The MAG encoder writes 16-colour, 400-line pictures at (0, 0) only; the
// other MAG variants are made here: the 200-line sample and the part picture
// patch the screen mode or the display rectangle of an encoder output, and
// the 256-colour sample comes from the small writer below, which stores
// every unit as pixel data (all flags 0). BMP files are written here too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dib_image.h"
#include "host.h"
#include "large_buffer.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "pi_encoder.h"

namespace {

// ---- Drawing ------------------------------------------------------------------
struct Canvas {
  int width, height;
  std::vector<BYTE> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  // Drops coordinates outside the canvas, so shapes may overhang the picture: the landscape's
  // first mountain starts at x = -40 and needs no clipping of its own.
  void Set(int x, int y, BYTE c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
};

// 4 x 4 ordered-dither thresholds, 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The colour at position t (0..65536) along stops[0..n-1], dithered between
// neighbouring stops, so a 16-colour picture gets smooth gradients.
BYTE Gradient(const BYTE* stops, int n, int t, int x, int y) {
  // With 5 stops, t = 10000 gives 40000 / 4096 = 9, which is segment 0, 9/16 of the way to stop 1.
  int scaled = t * (n - 1) / 4096;  // in 16ths of a segment
  int segment = scaled / 16;
  // t = 65536 lands exactly on the last stop, which has no neighbour to dither with; without this
  // return the next line would read past the array.
  if (segment >= n - 1) return stops[n - 1];
  // A fraction of f sixteenths beats f of the 16 thresholds, so f pixels in each 4 x 4 block take
  // the next stop. At 9 these are the thresholds 0 to 8.
  return (scaled % 16) > kBayer[y & 3][x & 3] ? stops[segment + 1] : stops[segment];
}

// x1 and y1 are exclusive, unlike the bounds of the ellipse, triangle and line below, which are
// drawn inclusive.
void FillRect(Canvas& c, int x0, int y0, int x1, int y1, BYTE color) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.Set(x, y, color);
}

// The ellipse equation is multiplied through by rx² * ry², which avoids division and rounding. The
// 64-bit products leave room for radii whose fourth power would overflow an int. Both ends count,
// so the shape is 2 * rx + 1 pixels wide.
void FillEllipse(Canvas& c, int cx, int cy, int rx, int ry, BYTE color) {
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x)
      if (int64_t{x} * x * ry * ry + int64_t{y} * y * rx * rx <= int64_t{rx} * rx * ry * ry)
        c.Set(cx + x, cy + y, color);
}

void FillDisc(Canvas& c, int cx, int cy, int r, BYTE color) {
  FillEllipse(c, cx, cy, r, r, color);
}

// Twice the signed area of the triangle a, b, p: the sign tells on which side of the line a-b the
// point lies, and 0 means on the line. For a = (0, 0), b = (4, 0), p = (1, 2) it is 8.
int Edge(int ax, int ay, int bx, int by, int px, int py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

void FillTriangle(Canvas& c, int x0, int y0, int x1, int y1, int x2, int y2, BYTE color) {
  int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      int a = Edge(x0, y0, x1, y1, x, y), b = Edge(x1, y1, x2, y2, x, y),
          d = Edge(x2, y2, x0, y0, x, y);
      // Accepting all signs positive or all negative lets callers list the corners in either
      // direction; the landscape's mountains and snow caps use opposite ones. Zero passes both
      // tests, so the border pixels are filled too.
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) c.Set(x, y, color);
    }
}

// Bresenham's line with both ends drawn. dy is kept negative, so one error term serves both axes
// and all directions.
void Line(Canvas& c, int x0, int y0, int x1, int y1, BYTE color) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    c.Set(x0, y0, color);
    if (x0 == x1 && y0 == y1) break;
    // Taken once, before either step changes err, so both tests judge the same position and may
    // both pass, giving a diagonal move. From (0, 0) to (3, 1) the pixels are (0, 0), (1, 0), (2,
    // 1), (3, 1).
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// xorshift32: the generator's only source of scatter.
struct Random {
  // Must start non-zero: shifts and XORs of 0 give 0 for ever.
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // A value from 0 to n - 1; n must be positive. Each call advances the state, so adding, removing
  // or reordering calls changes everything scattered after that point.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// The root rounded down, found by counting up: 15 gives 3, 90000 gives 300. A negative v gives 0,
// since even 1 * 1 exceeds it.
int IntSqrt(int v) {
  int r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// ---- Files ----------------------------------------------------------------------
// Paths are CP932.
bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  HFILE file = _lcreat(path.c_str(), 0);
  if (file == HFILE_ERROR) return false;
  // A short write counts as a failure, not just an error return.
  bool ok = _hwrite(file, bytes.data(), static_cast<LONG>(bytes.size())) ==
            static_cast<LONG>(bytes.size());
  // The close comes first in the condition so that it runs even after a failed write; a close that
  // fails makes the whole write fail.
  return _lclose(file) == 0 && ok;
}

bool ReadBytes(const std::string& path, std::vector<BYTE>& bytes) {
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return false;
  LONG size = FileLength(file);
  bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
  // An empty file, or one whose length is not positive, is reported as a failure with bytes left
  // empty. The handle is closed on this path as well.
  bool ok = size > 0 && _hread(file, bytes.data(), size) == size;
  _lclose(file);
  return ok;
}

// Low byte first, and bits above the 16th are dropped: 0x1234 becomes 34 12.
void PutLE16(std::vector<BYTE>& b, uint32_t v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
void PutLE32(std::vector<BYTE>& b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}

// Entries from count onwards are zero when made by MakePalette. count also sizes the colour table
// in WriteBmp and becomes biClrImportant in ToImage.
struct Palette {
  RGBQUAD colors[256];
  int count;
};

// Splits 0x102060 into red 0x10, green 0x20 and blue 0x60; RGBQUAD lists them as blue, green, red.
// The list may hold at most 256 colours, as nothing checks the index.
Palette MakePalette(std::initializer_list<uint32_t> rgb) {  // 0xRRGGBB entries
  Palette p{};
  for (uint32_t v : rgb)
    p.colors[p.count++] =
        RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), 0};
  return p;
}

// Copies row by row because the image's rows lie stride bytes apart, while the canvas packs them
// at its width. On success the caller owns the image and has to release it.
bool ToImage(HDC hdc, const Canvas& c, const Palette& palette, DibImage* image) {
  std::memcpy(image->colors, palette.colors, sizeof image->colors);
  if (!CreateDibImage(hdc, image, c.width, c.height, 0)) return false;
  for (int y = 0; y < c.height; ++y)
    std::memcpy(image->bits + static_cast<size_t>(y) * image->stride,
                &c.pixels[static_cast<size_t>(y) * c.width], static_cast<size_t>(c.width));
  image->header.biClrImportant = static_cast<DWORD>(palette.count);
  return true;
}

bool SaveMagFile(HDC hdc, const std::string& path, const Canvas& c, const Palette& palette,
                 const char* idText, const char* comment) {
  // Starts zeroed, because the release below also runs when ToImage fails part way.
  DibImage image{};
  bool ok = ToImage(hdc, c, palette, &image) && SaveMag(path.c_str(), hdc, &image, idText, comment);
  ReleaseDibImage(&image);
  return ok;
}

// Adds screen-mode bits to an encoder-written MAG file and moves its display
// rectangle to (left, top); the header starts at the first byte 0x00.
bool PatchMagHeader(const std::string& path, BYTE screenModeBits, int left, int top) {
  std::vector<BYTE> bytes;
  if (!ReadBytes(path, bytes)) return false;
  // The scan relies on the id text and comment holding no zero byte, since the first one found is
  // taken as the header.
  size_t h = 0;
  while (h < bytes.size() && bytes[h] != 0) ++h;
  // Also catches a file with no zero byte, where h has reached the end. It guards the fixed
  // offsets used below.
  if (h + 32 > bytes.size()) return false;
  auto word = [&](size_t at) { return static_cast<int>(bytes[h + at] | bytes[h + at + 1] << 8); };
  auto setWord = [&](size_t at, int v) {
    bytes[h + at] = static_cast<BYTE>(v);
    bytes[h + at + 1] = static_cast<BYTE>(v >> 8);
  };
  // The encoder's rectangle starts at (0, 0), so adding the new corner to its right and bottom
  // keeps the size. For the balloon, a right edge of 95 becomes 191 and a bottom of 99 becomes
  // 139.
  int right = word(8) + left, bottom = word(10) + top;
  // OR keeps the bits the encoder set, so passing 0 moves the picture without changing its mode.
  bytes[h + 3] |= screenModeBits;
  setWord(4, left);
  setWord(6, top);
  setWord(8, right);
  setWord(10, bottom);
  return WriteBytes(path, bytes);
}

// A 256-colour MAG with every flag 0: flag A all zero bits, no flag B, and
// the pixels as they are, two to a unit.
bool WriteMag256(const std::string& path, const Canvas& c, const Palette& palette,
                 const char* comment) {
  std::vector<BYTE> b;
  char id[33];
  // Pads the id to exactly 32 characters and cuts a longer one; the 33rd byte is for the
  // terminator, which is not written to the file.
  std::snprintf(id, sizeof id, "%-32s", kKovaMagIdText);
  b.insert(b.end(), id, id + 32);
  b.insert(b.end(), comment, comment + std::strlen(comment));
  b.push_back(0x1A);
  // The width should be a multiple of 4, or the division loses units. For 320 x 240 this is 80 *
  // 240 = 19200 flag bytes, so flag A takes 2400 bytes at one bit each.
  DWORD flagBytes = static_cast<DWORD>(c.width / 4 * c.height);  // two 2-pixel units a byte
  DWORD flagA = (flagBytes + 7) / 8;
  // Offsets count from the header's first byte, not from the start of the file: 32 header bytes
  // and 768 palette bytes put flag A at 800, and the pixels of the 320 x 240 sample at 3200.
  DWORD aFlgOff = 32 + 3 * 256;
  DWORD pixelOff = aFlgOff + flagA;
  b.insert(b.end(), {0x00, 0x00, 0x00, kScreenMode256});  // header start, machine code, flag
  PutLE16(b, 0);
  PutLE16(b, 0);
  PutLE16(b, static_cast<uint32_t>(c.width - 1));
  PutLE16(b, static_cast<uint32_t>(c.height - 1));
  PutLE32(b, aFlgOff);
  PutLE32(b, pixelOff);  // flag B: empty, right after flag A
  PutLE32(b, 0);
  PutLE32(b, pixelOff);
  PutLE32(b, static_cast<uint32_t>(c.pixels.size()));
  // MAG palettes store green first, then red, then blue.
  for (int i = 0; i < 256; ++i)
    b.insert(b.end(),
             {palette.colors[i].rgbGreen, palette.colors[i].rgbRed, palette.colors[i].rgbBlue});
  b.insert(b.end(), flagA, 0);
  b.insert(b.end(), c.pixels.begin(), c.pixels.end());
  return WriteBytes(path, b);
}

// An uncompressed 4- or 8-bit BMP with the palette's entries.
bool WriteBmp(const std::string& path, const Canvas& c, const Palette& palette, int bits) {
  // Rounds the row up to whole 32-bit words: 5 pixels of 4 bits are 20 bits, and 51 / 32 * 4 gives
  // 4 bytes. The 160-pixel tile picture needs 80.
  DWORD rowBytes = static_cast<DWORD>((c.width * bits + 31) / 32 * 4);
  // The pixels follow both headers and the colour table: at 118 for 16 colours, at 1078 for 256.
  DWORD offBits = 14 + 40 + 4 * static_cast<DWORD>(palette.count);
  std::vector<BYTE> b;
  PutLE16(b, kBitmapFileType);
  PutLE32(b, offBits + rowBytes * static_cast<DWORD>(c.height));
  PutLE32(b, 0);
  PutLE32(b, offBits);
  PutLE32(b, 40);
  PutLE32(b, static_cast<uint32_t>(c.width));
  PutLE32(b, static_cast<uint32_t>(c.height));  // bottom-up
  PutLE16(b, 1);
  PutLE16(b, static_cast<uint32_t>(bits));
  // The rest of the info header: no compression, an image size of 0 (allowed for BI_RGB), two
  // unset resolutions, the colours in the table, and 0 for "all are important".
  for (uint32_t v : {BI_RGB, 0u, 0u, 0u, static_cast<uint32_t>(palette.count), 0u}) PutLE32(b, v);
  for (int i = 0; i < palette.count; ++i)
    b.insert(b.end(),
             {palette.colors[i].rgbBlue, palette.colors[i].rgbGreen, palette.colors[i].rgbRed, 0});
  // A positive height means the bottom row is stored first. At 4 bits the even pixel takes the
  // high nibble, and colours must be below 16 or they would spill into the neighbouring pixel.
  for (int y = c.height - 1; y >= 0; --y) {
    // A fresh zeroed row each time: the nibbles are ORed in, and the padding bytes keep the zeros.
    std::vector<BYTE> row(rowBytes, 0);
    for (int x = 0; x < c.width; ++x) {
      BYTE v = c.pixels[static_cast<size_t>(y) * c.width + x];
      if (bits == 8)
        row[x] = v;
      else
        row[x / 2] |= static_cast<BYTE>(x % 2 ? v : v << 4);
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return WriteBytes(path, b);
}

// ---- The pictures ---------------------------------------------------------------------
// The landscape's palette and sky, shared with the part picture laid over it.
const Palette kLandscape =
    MakePalette({0x000000, 0x102060, 0x3050a0, 0x70a0e0, 0xc8d8f0, 0xf0a050, 0xffe880, 0x606090,
                 0x404870, 0x206030, 0x40a040, 0x90d060, 0x805030, 0xc03030, 0xffffff, 0x2864aa});
constexpr int kHorizon = 240;

// x and y are positions in the landscape, because both the colour and the dither pattern depend on
// them. y should stay within 0 to kHorizon.
BYTE SkyColor(int x, int y) {
  static const BYTE stops[] = {1, 2, 3, 4, 5};
  return Gradient(stops, 5, y * 65536 / kHorizon, x, y);
}

// (x, y) is the foot of the trunk. For size 36 the trunk is 36 high, the crown has radius 24 and
// is centred 54 above the foot, and the lighter patch goes on last, up and to the left.
void DrawTree(Canvas& c, int x, int y, int size) {
  FillRect(c, x - size / 6, y - size, x + size / 6, y, 12);
  FillDisc(c, x, y - size - size / 2, size * 2 / 3, 9);
  FillDisc(c, x - size / 5, y - size - size * 2 / 3, size / 3, 10);
}

// Shapes are painted back to front, each covering what came before, so the order of the calls
// decides what hides what: the mountains cover part of the sun, and the trees stand before the
// hill.
Canvas DrawLandscape() {
  Canvas c(640, 400);
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < 640; ++x) c.Set(x, y, SkyColor(x, y));
  FillDisc(c, 470, 205, 46, 5);
  FillDisc(c, 470, 205, 38, 6);
  FillTriangle(c, -40, 250, 150, 150, 330, 250, 7);
  FillTriangle(c, 220, 250, 400, 165, 600, 250, 7);
  FillTriangle(c, 380, 250, 560, 185, 720, 250, 8);
  FillTriangle(c, 60, 250, 200, 190, 320, 250, 8);
  FillTriangle(c, 150, 150, 128, 171, 172, 171, 14);  // snow caps
  FillTriangle(c, 400, 165, 381, 183, 419, 183, 14);
  // Fills the ten rows between the sky and the lake. The triangles' bases reach row 250, which the
  // lake then paints over.
  FillRect(c, 0, 240, 640, 250, 8);
  for (int y = 250; y < 320; ++y)  // the lake, with the sun's glitter on it
    for (int x = 0; x < 640; ++x) {
      // The glitter narrows towards the viewer, from 40 pixels either side of the sun's column at
      // row 250 to 17 at row 319.
      bool glitter = std::abs(x - 470) < 40 - (y - 250) / 3 && (y % 6 < 2) && ((x + y) % 9 < 6);
      c.Set(x, y, glitter ? (y < 280 ? 6 : 5) : (y % 8 == 0 && x % 40 < 20 ? 2 : 15));
    }
  static const BYTE grass[] = {11, 10, 9};
  for (int y = 300; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      // The hill is an arc of radius 300 around x = 200, flattened 12 times: its top works out at
      // 295 in the middle (painted from row 300) and 320 at the ends. It never falls below 320,
      // where the lake stops, so no gap opens between them.
      int top = 320 - IntSqrt(std::max(0, 90000 - (x - 200) * (x - 200))) / 12;
      if (y >= top) c.Set(x, y, Gradient(grass, 3, (y - 300) * 65536 / 100, x, y));
    }
  FillRect(c, 120, 300, 220, 350, 14);  // the house
  FillTriangle(c, 110, 302, 170, 262, 230, 302, 13);
  FillRect(c, 160, 318, 180, 350, 12);
  FillRect(c, 132, 312, 152, 330, 3);
  FillRect(c, 190, 312, 210, 330, 3);
  Line(c, 142, 312, 142, 330, 14);
  Line(c, 200, 312, 200, 330, 14);
  DrawTree(c, 60, 360, 36);
  DrawTree(c, 270, 345, 28);
  DrawTree(c, 560, 380, 44);
  DrawTree(c, 610, 350, 26);
  return c;
}

// A balloon over the landscape's sky, placed at (96, 40) by its header.
Canvas DrawBalloon(int left, int top) {
  // The sky is computed at landscape positions, dither included, so the part's background matches
  // what it is laid over. left and top must therefore equal the corner patched into its header.
  Canvas c(96, 100);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) c.Set(x, y, SkyColor(left + x, top + y));
  FillEllipse(c, 48, 38, 32, 36, 13);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // The 64 added below keeps the dividend positive across the canvas, so the stripes stay 8
      // pixels wide through the centre: dx = -1 gives 63 / 8 = 7 and keeps the base colour, dx = 0
      // gives 8 and is painted.
      int dx = x - 48, dy = y - 38;
      if (dx * dx * 36 * 36 + dy * dy * 32 * 32 <= 32 * 32 * 36 * 36 && ((dx + 64) / 8) % 2 == 0)
        c.Set(x, y, 6);
    }
  Line(c, 26, 64, 40, 86, 12);
  Line(c, 70, 64, 56, 86, 12);
  FillRect(c, 38, 86, 58, 98, 12);
  FillRect(c, 38, 86, 58, 88, 0);
  return c;
}

Canvas DrawRetroSun() {  // 640 x 200, shown with every row twice
  Canvas c(640, 200);
  static const BYTE sky[] = {1, 2, 3, 4, 5};
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 640; ++x) c.Set(x, y, Gradient(sky, 5, y * 65536 / 120, x, y));
  for (int y = 30; y < 120; ++y)  // the sun, cut by widening gaps towards the horizon
    for (int x = 240; x < 400; ++x) {
      // dy * dy counts four times because each row is shown twice, which makes the sun round on
      // screen: 80 columns but 40 rows of radius.
      int dx = x - 320, dy = y - 110;
      // The gaps grow by one row every ten: row 80 alone, then 90 and 91, then 100 to 102.
      bool gap = y > 70 && (y % 10) < (y - 70) / 10;
      if (dx * dx + dy * dy * 4 < 80 * 80 && !gap) c.Set(x, y, y < 75 ? 7 : 6);
    }
  FillRect(c, 0, 120, 640, 200, 0);
  // Squaring k spreads the lines towards the viewer, from row 120 to row 186 at k = 10. The last
  // one falls on row 200 and is clipped.
  for (int k = 0; k < 12; ++k) Line(c, 0, 120 + k * k * 80 / 121, 639, 120 + k * k * 80 / 121, 8);
  // The lines fan out from 8 pixels apart at the horizon to 60 at the bottom; the outer ones leave
  // the canvas and are clipped.
  for (int k = -16; k <= 16; ++k) Line(c, 320 + k * 8, 120, 320 + k * 60, 199, 8);
  FillRect(c, 0, 119, 640, 121, 9);
  return c;
}

Canvas DrawSpectrum(Palette& palette) {  // 256 colours
  palette.count = 256;
  for (int i = 0; i < 256; ++i) {  // a hue circle: six ramps between the primaries
    // segment is the ramp and f the position along it. Entry 64 gives 384, so segment 1 and f =
    // 128: red 127, green 255.
    int segment = i * 6 / 256, f = i * 6 % 256, r = 0, g = 0, b = 0;
    switch (segment) {
      case 0: r = 255, g = f; break;
      case 1: r = 255 - f, g = 255; break;
      case 2: g = 255, b = f; break;
      case 3: g = 255 - f, b = 255; break;
      case 4: b = 255, r = f; break;
      default: b = 255 - f, r = 255; break;
    }
    palette.colors[i] =
        RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
  }
  Canvas c(320, 240);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {  // the interference of two ring patterns
      int d1 = IntSqrt((x - 90) * (x - 90) + (y - 80) * (y - 80));
      int d2 = IntSqrt((x - 240) * (x - 240) + (y - 170) * (y - 170));
      // The sum passes 255 and wraps in the cast. The palette is a closed hue circle, so entry 255
      // sits next to entry 0 and the wrap shows no edge.
      c.Set(x, y, static_cast<BYTE>(d1 * 3 + d2 * 2 + x / 4));
    }
  return c;
}

Canvas DrawGarden() {  // 400 x 300, 16 colours
  Canvas c(400, 300);
  static const BYTE sky[] = {2, 3, 4};
  static const BYTE grass[] = {11, 10, 12};
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      c.Set(x, y,
            y < 120 ? Gradient(sky, 3, y * 65536 / 120, x, y)
                    : Gradient(grass, 3, (y - 120) * 65536 / 180, x, y));
  for (int x = 8; x < 400; x += 36) {  // the fence
    FillRect(c, x, 80, x + 14, 150, 13);
    FillTriangle(c, x, 80, x + 7, 70, x + 13, 80, 13);
  }
  FillRect(c, 0, 96, 400, 104, 13);
  FillRect(c, 0, 128, 400, 136, 13);
  Random random{20240601u};
  static const BYTE petals[] = {5, 6, 7, 8, 15};
  for (int i = 0; i < 60; ++i) {
    // Later flowers stand lower and grow larger, r going from 5 at row 140 to 7 at the bottom, so
    // nearer ones overlap those behind. The order of the declarations matters: x is drawn from the
    // generator before y, and r needs y.
    int x = random.Below(400), y = 140 + i * 150 / 60 + random.Below(10), r = 3 + y / 60;
    Line(c, x, y, x + random.Below(7) - 3, y + 3 * r, 14);
    BYTE petal = petals[random.Below(5)];
    for (int k = 0; k < 5; ++k) {
      // Petal centres on a pentagon, in tenths of r: for r = 6 the offset 8 becomes 48 / 10 = 4
      // pixels.
      static const int dx[] = {0, 10, 6, -6, -10}, dy[] = {-10, -3, 8, 8, -3};
      FillDisc(c, x + dx[k] * r / 10, y + dy[k] * r / 10, r * 2 / 3, petal);
    }
    FillDisc(c, x, y, r / 2, 9);
  }
  FillDisc(c, 340, 36, 20, 9);
  FillDisc(c, 340, 36, 16, 1);
  return c;
}

Canvas DrawMoonNight() {  // 320 x 200, 16 colours
  Canvas c(320, 200);
  static const BYTE sky[] = {0, 1, 2, 3};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) c.Set(x, y, Gradient(sky, 4, y * 65536 / 200, x, y));
  Random random{0x4b4f5641u};
  for (int i = 0; i < 90; ++i) c.Set(random.Below(320), random.Below(140), i % 5 ? 4 : 15);
  FillDisc(c, 240, 52, 30, 6);
  FillDisc(c, 232, 44, 6, 5);
  FillDisc(c, 250, 62, 8, 5);
  FillDisc(c, 248, 38, 4, 5);
  for (int x = 0; x < 320; ++x) {  // hills
    // Two flattened arcs added together: one of radius 80 around x = 90 lifts the ground to row
    // 124, one of radius 100 around x = 260 to row 130. Elsewhere it rests at 150.
    int top = 150 - IntSqrt(std::max(0, 6400 - (x - 90) * (x - 90))) / 3 -
              IntSqrt(std::max(0, 10000 - (x - 260) * (x - 260))) / 5;
    for (int y = top; y < 200; ++y) c.Set(x, y, y > 185 ? 8 : 7);
  }
  // Drawn after the hills and down to row 139, so its foot sinks into the slope instead of
  // floating above it.
  FillRect(c, 70, 90, 100, 140, 9);  // the tower
  FillTriangle(c, 64, 90, 85, 60, 106, 90, 10);
  for (int k = 0; k < 3; ++k) FillRect(c, 80, 98 + k * 14, 90, 106 + k * 14, 11);
  for (int x = 70; x < 100; x += 8) FillRect(c, x, 86, x + 4, 90, 9);
  return c;
}

Canvas DrawTiles() {  // 160 x 120, 4 bits
  Canvas c(160, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      // dx + dy is the diamond-shaped distance from the middle of a 20-pixel tile: below 8 is the
      // diamond, 8 and 9 its outline, the rest ground.
      int tx = x / 20, ty = y / 20, dx = std::abs(x % 20 - 10), dy = std::abs(y % 20 - 10);
      BYTE ground = static_cast<BYTE>((tx + ty) % 2 ? 1 : 2);
      // Yields 3 to 14, which stays clear of the two ground colours and the outline's 15. Tile (1,
      // 2) gives 3 + 13 % 12 = 4.
      BYTE diamond = static_cast<BYTE>(3 + (tx * 3 + ty * 5) % 12);
      c.Set(x, y, dx + dy < 8 ? diamond : dx + dy < 10 ? 15 : ground);
    }
  return c;
}

Canvas DrawGlow(Palette& palette) {  // 256 x 160, 8 bits
  palette.count = 256;
  for (int i = 0; i < 256; ++i) {  // deep violet through red and orange to pale yellow
    int r = std::min(255, i * 2), g = std::clamp(i * 2 - 200, 0, 255),
        b = i < 64 ? 64 + i : std::max(0, 128 - i / 2);
    // The last 25 entries get extra blue to fade towards pale: entry 255 has 1 + 125 = 126.
    palette.colors[i] = RGBQUAD{static_cast<BYTE>(std::min(255, b + (i > 230 ? (i - 230) * 5 : 0))),
                                static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
  }
  Canvas c(256, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 256; ++x) {
      // Doubling the vertical part flattens the glow. Distance 0 gives entry 255, 100 gives 128,
      // and from 200 on the clamp below holds it at 0; the far corners reach 247.
      int d = IntSqrt((x - 128) * (x - 128) + (y - 150) * (y - 150) * 2);
      c.Set(x, y, static_cast<BYTE>(std::max(0, 255 - d * 255 / 200)));
    }
  return c;
}

constexpr char kMoonDocument[] =
    "月夜の塔\r\n"
    "\r\n"
    "丘の上に古い塔が立っています。窓には明かりがともり、\r\n"
    "空には満月と星がたくさん見えます。\r\n"
    "この文書は画像 moon.mag の説明で、情報ダイアログに表示されます。\r\n";

// out must end in a slash, since file names are appended directly. The first failure stops the run
// and leaves the files already written in place.
bool Generate(HDC hdc, const std::string& out) {
  Canvas landscape = DrawLandscape();
  if (!SaveMagFile(hdc, out + "landscape.mag", landscape, kLandscape, "MAKI02  KOVA 小波太郎",
                   "湖のほとりの家。Kova の見本画像です。"))
    return false;
  // The corner (96, 40) appears in the drawing, the comment text and the patch, and all three must
  // agree. The patch reads the file back, so it has to follow a successful save.
  if (!SaveMagFile(hdc, out + "balloon.mag", DrawBalloon(96, 40), kLandscape, kKovaMagIdText,
                   "landscape.mag に合成する部品 (96, 40)") ||
      !PatchMagHeader(out + "balloon.mag", 0, 96, 40))
    return false;
  // The trailing zeros bring the count to 16, the number of colours the encoder's pictures use.
  const Palette retro = MakePalette({0x000000, 0x200848, 0x601070, 0xc02080, 0xff6040, 0xffb040,
                                     0xffe060, 0xff80c0, 0xe020e0, 0xff40ff, 0, 0, 0, 0, 0, 0});
  if (!SaveMagFile(hdc, out + "retro200.mag", DrawRetroSun(), retro, kKovaMagIdText,
                   "200 ライン") ||
      !PatchMagHeader(out + "retro200.mag", kScreenMode200Line, 0, 0))
    return false;
  Palette spectrumPalette{};
  // Drawing also fills the palette, so this must come before the palette is written; the glow
  // picture below works the same way.
  Canvas spectrum = DrawSpectrum(spectrumPalette);
  if (!WriteMag256(out + "spectrum.mag", spectrum, spectrumPalette, "256 色の見本")) return false;
  const Palette garden =
      MakePalette({0x000000, 0xffe870, 0x80b0f0, 0xb0d0ff, 0xe0f0ff, 0xe03040, 0xffd020, 0xff90c0,
                   0xa050e0, 0xffa020, 0x308030, 0x50b040, 0x206020, 0x906040, 0x207020, 0xffffff});
  DibImage image{};
  const char* piComment = "User:花子\r\n庭の花。Pi 形式の見本です。";
  bool ok = ToImage(hdc, DrawGarden(), garden, &image) &&
            SavePi(&piComment, image.bits, &image, (out + "garden.pi").c_str());
  // Released before the result is tested, so a failed save frees the image too.
  ReleaseDibImage(&image);
  if (!ok) return false;
  const Palette night =
      MakePalette({0x000010, 0x081030, 0x182860, 0x304890, 0xd0d8ff, 0xd8c060, 0xfff0a0, 0x102018,
                   0x081008, 0x202028, 0x301818, 0xffd040, 0, 0, 0, 0xffffff});
  // The text file gets the document without its terminating zero, hence the size less 1.
  if (!SaveMagFile(hdc, out + "moon.mag", DrawMoonNight(), night, kKovaMagIdText, "月夜") ||
      !WriteBytes(out + "moon.txt",
                  std::vector<BYTE>(kMoonDocument, kMoonDocument + sizeof kMoonDocument - 1)))
    return false;
  const Palette tiles =
      MakePalette({0x000000, 0x284060, 0x385878, 0xe04040, 0xe08040, 0xe0c040, 0x80c040, 0x40c080,
                   0x40c0c0, 0x4080e0, 0x6040e0, 0xa040e0, 0xe040a0, 0x806050, 0xc0c0c0, 0xffffff});
  Palette glow{};
  Canvas glowPicture = DrawGlow(glow);
  return WriteBmp(out + "tiles4.bmp", DrawTiles(), tiles, 4) &&
         WriteBmp(out + "glow8.bmp", glowPicture, glow, 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: kovasamples OUTDIR\nDraws Kova's sample pictures into OUTDIR.\n");
    return 1;
  }
  std::string out;
  // The file functions take CP932 paths, so a name that cannot be converted is refused before
  // anything is drawn. The messages print the argument as it was typed.
  if (!host::Cp932FromUtf8(argv[1], out)) {
    std::fprintf(stderr, "kovasamples: %s: the name has no Shift-JIS (CP932) form\n", argv[1]);
    return 1;
  }
  // Testing the last byte is enough even after a two-byte character, because no CP932 trail byte
  // has the value of a slash.
  if (out.empty() || out.back() != '/') out += '/';
  HDC hdc = WinGCreateDC();
  bool ok = Generate(hdc, out);
  // Deleted before the result is checked, so the failing path releases it as well.
  DeleteDC(hdc);
  if (!ok) {
    std::fprintf(stderr, "kovasamples: cannot write the samples into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
