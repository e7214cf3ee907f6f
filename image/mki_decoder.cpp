// MAKI01 reader.
//
// File layout (numbers big-endian):
//
//   file offset 0    "MAKI01A " or "MAKI01B "       signature, 8 bytes
//               8    machine code (4), user name, ending at a byte 0x1A:
//                    with the signature a 32-byte text block
//              32    flag B size, pixel A size, pixel B size,
//                    extension flags (bit 0: 200-line, bit 1: 8 digital colours),
//                    left, top, right + 1, bottom + 1      8 fields of 16 bits
//              48    palette: 16 entries of green, red, blue (upper 4 bits)
//              96    flag A, flag B, pixel data A, pixel data B, to the file's end
//
// The picture is stored as rows of bytes, each a pair of 4-bit pixels (high
// nibble left). The rectangle is widened to cells of 4 bytes x 4 rows:
//
//   flag A    one bit per cell, in raster order, most significant bit first;
//             1: the cell has bytes stored
//   flag B    for each cell with a 1: 2 bytes, one nibble per row of the cell
//             (high nibble first), one bit per byte (most significant = left)
//   pixels    A then B as one stream: one byte for each 1 of the cells' bits,
//             in raster order over the whole picture; the rest of the bytes are 0
//
// Finally every row is XORed with the row 2 (A) or 4 (B) above it, from the
// top. A 200-line picture shows each stored row twice. Its rectangle may
// count the stored rows or the rows shown: the one whose flag A makes the
// streams end exactly at the file's end is taken (the stored rows when both
// do, which only tiny pictures allow).
//
// Nothing is read before the sizes are known to add up to the file's length
// exactly, flag B to the cells flag A marks and the pixel data to the bits
// flag B sets.
#include "mki_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "mag_decoder.h"

namespace {

constexpr int kHeaderFieldsOffset = 32;
constexpr int kPaletteOffset = 48;
constexpr BYTE kTextEnd = 0x1A;
constexpr int kUserNameStart = 12;
constexpr DWORD kCellBytes = 4;   // bytes (pixel pairs) across a cell
constexpr DWORD kCellPixels = 8;
constexpr DWORD kCellRows = 4;
constexpr DWORD kFlagBBytesPerCell = 2;
constexpr int kColours = 16;

WORD Be16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// The grid a reading of the header gives: cells across and down, rows stored.
struct MkiGrid {
  DWORD cellsAcross, cellsDown, storedRows, flagABytes;
};

MkiGrid GridOf(DWORD width, DWORD storedRows) {
  MkiGrid g;
  g.cellsAcross = (width + kCellPixels - 1) / kCellPixels;
  g.cellsDown = (storedRows + kCellRows - 1) / kCellRows;
  g.storedRows = storedRows;
  g.flagABytes = static_cast<DWORD>((uint64_t{g.cellsAcross} * g.cellsDown + 7) / 8);
  return g;
}

// A 4-bit level spread over 8 bits: 0 -> 0x00, 6 -> 0x66, 15 -> 0xFF. The
// lower 4 bits of the stored byte are not part of the level.
BYTE Level(BYTE stored) { return static_cast<BYTE>((stored >> 4) * 0x11); }

// Flag A's bit for cell i.
bool CellStored(const BYTE* flagA, DWORD i) { return flagA[i / 8] & (0x80 >> (i % 8)); }

// Chooses the reading of the rectangle whose streams end at the file's end.
int PlanGrid(const MkiHeader& h, size_t size, MkiGrid* grid, ImageError* error) {
  if (h.right <= h.left || h.bottom <= h.top) return Fail(error, ImageError::kBadHeader);
  const DWORD width = h.right - h.left;
  const DWORD rows = h.bottom - h.top;
  const uint64_t streams = uint64_t{kMkiFlagAOffset} + h.flagBSize + h.pixelASize + h.pixelBSize;
  MkiGrid readings[2] = {GridOf(width, rows), GridOf(width, rows / 2)};
  const int count = (h.extension & kMkiExt200Line) && rows >= 2 ? 2 : 1;
  uint64_t shortest = UINT64_MAX;
  for (int i = 0; i < count; ++i) {
    const uint64_t need = streams + readings[i].flagABytes;
    if (need == size) {
      *grid = readings[i];
      const uint64_t shown = uint64_t{grid->cellsAcross} * kCellPixels *
                             grid->storedRows * (h.extension & kMkiExt200Line ? 2 : 1);
      if (shown > kMaxImagePixels) return Fail(error, ImageError::kTooLarge);
      return 1;
    }
    shortest = std::min(shortest, need);
  }
  return Fail(error, size < shortest ? ImageError::kTruncated : ImageError::kBadHeader);
}

// The cells' bits, one byte (0 or 1) per stored byte of the grid, from flag
// A and flag B; 0 unless flag B holds exactly the marked cells' bytes.
int ExpandMask(const BYTE* flagA, const BYTE* flagB, DWORD flagBSize, const MkiGrid& g,
               BYTE* mask, DWORD* setBits, ImageError* error) {
  const DWORD cells = g.cellsAcross * g.cellsDown;
  DWORD marked = 0;
  for (DWORD i = 0; i < cells; ++i) marked += CellStored(flagA, i);
  if (uint64_t{marked} * kFlagBBytesPerCell != flagBSize) return Fail(error, ImageError::kBadHeader);
  const DWORD rowBytes = g.cellsAcross * kCellBytes;
  DWORD bits = 0;
  for (DWORD i = 0; i < cells; ++i) {
    if (!CellStored(flagA, i)) continue;
    BYTE* cell = mask + (i / g.cellsAcross) * kCellRows * rowBytes + (i % g.cellsAcross) * kCellBytes;
    const unsigned rowsOfCell = static_cast<unsigned>(flagB[0] << 8 | flagB[1]);
    flagB += kFlagBBytesPerCell;
    bits += static_cast<DWORD>(std::popcount(rowsOfCell));
    for (DWORD r = 0; r < kCellRows; ++r) {
      const unsigned nibble = rowsOfCell >> (4 * (kCellRows - 1 - r)) & 15;
      for (DWORD k = 0; k < kCellBytes; ++k) cell[r * rowBytes + k] = nibble >> (3 - k) & 1;
    }
  }
  *setBits = bits;
  return 1;
}

}  // namespace

int ScanMkiHeader(const BYTE* data, size_t size, MkiHeader* h, ImageError* error) {
  if (size < static_cast<size_t>(kMkiSignatureBytes)) return Fail(error, ImageError::kNotMki);
  const bool a = std::memcmp(data, kMkiSignatureA, kMkiSignatureBytes) == 0;
  if (!a && std::memcmp(data, kMkiSignatureB, kMkiSignatureBytes) != 0)
    return Fail(error, ImageError::kNotMki);
  if (size < static_cast<size_t>(kMkiFlagAOffset)) return Fail(error, ImageError::kTruncated);
  const BYTE* f = data + kHeaderFieldsOffset;
  h->xorRows = a ? 2 : 4;
  h->flagBSize = Be16(f);
  h->pixelASize = Be16(f + 2);
  h->pixelBSize = Be16(f + 4);
  h->extension = Be16(f + 6);
  h->left = Be16(f + 8);
  h->top = Be16(f + 10);
  h->right = Be16(f + 12);
  h->bottom = Be16(f + 14);
  return 1;
}

int DecodeMkiBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error) {
  std::memset(facts, 0, sizeof *facts);
  MkiHeader h;
  MkiGrid g;
  if (!ScanMkiHeader(data, size, &h, error) || !PlanGrid(h, size, &g, error)) return 0;
  const bool lines200 = (h.extension & kMkiExt200Line) != 0;

  KovaImage& k = facts->image;
  k.width = static_cast<int32_t>(g.cellsAcross * kCellPixels);
  k.height = static_cast<int32_t>(lines200 ? 2 * g.storedRows : g.storedRows);
  k.colors = kColours;
  facts->paletteEntries = kColours;
  for (int i = 0; i < kColours; ++i) {
    const BYTE* grb = data + kPaletteOffset + 3 * i;
    if (h.extension & kMkiExtDigital) {  // pixel bits: intensity, green, red, blue
      k.palette[i][0] = i & 2 ? 0xFF : 0;
      k.palette[i][1] = i & 4 ? 0xFF : 0;
      k.palette[i][2] = i & 1 ? 0xFF : 0;
    } else {
      k.palette[i][0] = Level(grb[1]);
      k.palette[i][1] = Level(grb[0]);
      k.palette[i][2] = Level(grb[2]);
    }
  }
  k.format = KOVA_FORMAT_MKI;
  // The user name: after the machine code, up to a 0x1A, without blanks around it.
  int nameStart = kUserNameStart, nameEnd = kUserNameStart;
  while (nameEnd < kMkiIdBytes && data[nameEnd] != kTextEnd) ++nameEnd;
  while (nameStart < nameEnd && data[nameStart] <= ' ') ++nameStart;
  while (nameEnd > nameStart && data[nameEnd - 1] <= ' ') --nameEnd;
  std::memcpy(k.author, data + nameStart, static_cast<size_t>(nameEnd - nameStart));
  k.display_left = h.left;
  k.display_top = h.top;
  k.line200 = lines200;
  if (!target.rows) return 1;

  const BYTE* flagA = data + kMkiFlagAOffset;
  const BYTE* flagB = flagA + g.flagABytes;
  const BYTE* pixels = flagB + h.flagBSize;
  const DWORD pixelBytes = DWORD{h.pixelASize} + h.pixelBSize;
  const DWORD rowBytes = g.cellsAcross * kCellBytes;
  const DWORD gridRows = g.cellsDown * kCellRows;
  std::vector<BYTE> grid;
  try {
    grid.assign(size_t{rowBytes} * gridRows, 0);
  } catch (const std::bad_alloc&) {
    return Fail(error, ImageError::kOutOfMemory);
  }
  DWORD setBits = 0;
  if (!ExpandMask(flagA, flagB, h.flagBSize, g, grid.data(), &setBits, error)) return 0;
  if (setBits != pixelBytes) return Fail(error, ImageError::kBadHeader);
  // The mask becomes the stored bytes, then each row takes in the row above.
  for (BYTE& b : grid)
    if (b) b = *pixels++;
  for (size_t i = size_t{rowBytes} * static_cast<DWORD>(h.xorRows); i < grid.size(); ++i)
    grid[i] ^= grid[i - size_t{rowBytes} * static_cast<DWORD>(h.xorRows)];

  ptrdiff_t stride = 0;
  BYTE* out = target.rows(target.context, *facts, &stride);
  if (!out) return Fail(error, ImageError::kOutOfMemory);
  for (DWORD y = 0; y < g.storedRows; ++y) {
    const BYTE* in = grid.data() + size_t{y} * rowBytes;
    BYTE* row = out + static_cast<ptrdiff_t>(y) * stride;
    for (DWORD x = 0; x < rowBytes; ++x) {
      row[2 * x] = in[x] >> 4;
      row[2 * x + 1] = in[x] & 15;
    }
  }
  if (lines200) DoubleRows(out, g.storedRows, static_cast<LONG>(stride));
  return 1;
}
