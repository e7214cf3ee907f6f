// Packed DIBs and BMP files in memory, decoded into indexed pictures.
//
// A BMP file is a 14-byte file header ("BM", sizes, the rows' offset) and a
// packed DIB, which is also what the clipboard carries as CF_DIB; the
// headers are checked by dib_layout.h. The rows follow the colour table, or
// are an RLE8 / RLE4 stream:
//
//   RLE           n > 0, v   n pixels of v (RLE4: alternating nibbles of v)
//                 0, 0       end of row          0, 1   end of picture
//                 0, 2, dx, dy  move right and up 0, n >= 3  n literal
//                 pixels (RLE4: n nibbles), padded to an even byte count
//
// Only 4- and 8-bit pictures are read. Pixels keep their indexes; an index
// beyond the colour table becomes 0.
#include "bmp_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dib_layout.h"

namespace {

// The source picture, checked against the block it lies in.
struct PackedDib {
  LONG width = 0, height = 0;  // height < 0: top-down
  int bitCount = 0;
  DWORD compression = BI_RGB;
  int tableSize = 0;
  RGBQUAD table[256] = {};
  const BYTE* data = nullptr;  // rows or RLE stream
  DWORD dataBytes = 0;
};

// The most bytes of an RLE stream that are read: 2 for each pixel (a run
// of one) and each row's end, and the end mark, which hold any picture. The
// rest of a longer stream is left: it spends bytes on commands that do
// nothing (runs past a row's end, moves by nothing) or on moves by single
// pixels, dearer than the runs they skip.
uint64_t RleStreamBound(LONG width, int64_t rows) {
  return 2 * (static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) + static_cast<uint64_t>(rows)) + 2;
}

// A probe (wholeFile false) may have the block's start only: rows that run
// past its end are not refused.
ImageError ParsePackedDib(const BYTE* p, DWORD size, bool wholeFile, PackedDib& dib) {
  constexpr DibRules kRead{DibDepth(4) | DibDepth(8), true, true};
  DibLayout layout;
  DibFault fault = CheckPackedDib(p, size, kRead, &layout);
  // The header and table checked (rowBytes set), the rows are what is short.
  if (!wholeFile && fault == DibFault::kTruncated && layout.rowBytes) fault = DibFault::kNone;
  switch (fault) {
    case DibFault::kNone: break;
    case DibFault::kNotDib: return ImageError::kNotBmp;
    case DibFault::kUnsupported: return ImageError::kUnsupported;
    case DibFault::kBadHeader: return ImageError::kBadHeader;
    case DibFault::kTruncated: return ImageError::kTruncated;
  }
  if (static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height) > kMaxImagePixels)
    return ImageError::kTooLarge;
  dib.width = layout.width;
  dib.height = layout.topDown ? -layout.height : layout.height;
  dib.bitCount = layout.bitCount;
  dib.compression = layout.compression;
  dib.tableSize = layout.tableEntries;
  for (int i = 0; i < dib.tableSize; ++i) {
    const BYTE* e = p + layout.tableOffset + static_cast<size_t>(i) * layout.entryBytes;
    dib.table[i] = {e[0], e[1], e[2], 0};
  }
  dib.data = p + layout.bitsOffset;
  dib.dataBytes = static_cast<DWORD>(layout.bitsBytes);
  if (dib.compression != BI_RGB)
    dib.dataBytes = static_cast<DWORD>(std::min<uint64_t>(dib.dataBytes, RleStreamBound(layout.width, layout.height)));
  return ImageError::kNone;
}

// Expands an RLE8 / RLE4 stream into bottom-up 8-bit rows of rowBytes.
// Pixels the stream skips or leaves out stay 0; pixels beyond a row's end
// are dropped; a stream without its end mark ends where its data ends.
void ExpandRle(const PackedDib& dib, BYTE* rows, size_t rowBytes) {
  const BYTE* s = dib.data;
  const BYTE* end = dib.data + dib.dataBytes;
  bool four = dib.compression == BI_RLE4;
  int64_t x = 0;  // may run far past the row's end
  LONG y = 0;
  // n pixels at x, pixel(i) the i-th: those beyond the row's end or the
  // picture are not stored (and not computed).
  auto put = [&](int n, auto pixel) {
    if (y < dib.height && x < dib.width) {
      BYTE* row = rows + static_cast<size_t>(y) * rowBytes + x;
      const int stored = static_cast<int>(std::min<int64_t>(n, dib.width - x));
      for (int i = 0; i < stored; ++i) row[i] = pixel(i);
    }
    x += n;
  };
  while (end - s >= 2 && y < dib.height) {
    BYTE count = s[0], value = s[1];
    s += 2;
    if (count > 0) {
      if (four)
        put(count, [value](int i) { return static_cast<BYTE>(i & 1 ? value & 0x0F : value >> 4); });
      else
        put(count, [value](int) { return value; });
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (end - s < 2) break;
      x += s[0];
      y += s[1];
      s += 2;
    } else {
      size_t bytes = four ? (value + 1u) / 2 : value;
      if (static_cast<size_t>(end - s) < bytes) break;
      const BYTE* literal = s;
      if (four)
        put(value, [literal](int i) { return static_cast<BYTE>(i & 1 ? literal[i / 2] & 0x0F : literal[i / 2] >> 4); });
      else
        put(value, [literal](int i) { return literal[i]; });
      s += (bytes + 1) & ~static_cast<size_t>(1);
    }
  }
}

}  // namespace

int DecodePackedDib(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                    ImageError* error) {
  std::memset(facts, 0, sizeof *facts);
  PackedDib dib;
  ImageError parsed = ParsePackedDib(data, size > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(size),
                                     target.rows != nullptr, dib);
  if (parsed != ImageError::kNone) return Fail(error, parsed);
  KovaImage& k = facts->image;
  const LONG w = dib.width;
  const LONG h = dib.height < 0 ? -dib.height : dib.height;
  k.width = w;
  k.height = h;
  // Every index lies below the table's size (others become 0).
  k.colors = dib.tableSize > 16 ? 256 : 16;
  for (int i = 0; i < dib.tableSize; ++i) {
    k.palette[i][0] = dib.table[i].rgbRed;
    k.palette[i][1] = dib.table[i].rgbGreen;
    k.palette[i][2] = dib.table[i].rgbBlue;
  }
  k.format = KOVA_FORMAT_BMP;
  facts->paletteEntries = dib.tableSize;
  size_t rowBytes = (static_cast<size_t>(w) * dib.bitCount + 31) / 32 * 4;
  facts->fileBound = static_cast<uint64_t>(dib.data - data) +
                     (dib.compression == BI_RGB ? uint64_t{rowBytes} * static_cast<uint64_t>(h)
                                                : RleStreamBound(w, h));
  if (!target.rows) return 1;

  const BYTE* rows = dib.data;
  int bitCount = dib.bitCount;
  std::vector<BYTE> expanded;
  if (dib.compression != BI_RGB) {
    rowBytes = (static_cast<size_t>(w) + 3) & ~size_t{3};
    expanded.assign(rowBytes * static_cast<size_t>(h), 0);
    ExpandRle(dib, expanded.data(), rowBytes);
    bitCount = 8;
    rows = expanded.data();
  }
  ptrdiff_t stride = 0;
  BYTE* out = target.rows(target.context, *facts, &stride);
  if (!out) return Fail(error, ImageError::kOutOfMemory);
  // Each index as stored: itself when it lies in the table, else 0.
  BYTE kept[256];
  for (int v = 0; v < 256; ++v) kept[v] = static_cast<BYTE>(v < dib.tableSize ? v : 0);
  for (LONG y = 0; y < h; ++y) {
    const BYTE* in = rows + static_cast<size_t>(dib.height < 0 ? y : h - 1 - y) * rowBytes;
    BYTE* row = out + static_cast<ptrdiff_t>(y) * stride;
    if (bitCount == 8 && dib.tableSize >= 256) {
      std::memcpy(row, in, static_cast<size_t>(w));  // a whole table holds every index
    } else if (bitCount == 8) {
      for (LONG x = 0; x < w; ++x) row[x] = kept[in[x]];
    } else {
      for (LONG x = 0; x + 1 < w; x += 2) {
        row[x] = kept[in[x / 2] >> 4];
        row[x + 1] = kept[in[x / 2] & 0x0F];
      }
      if (w % 2) row[w - 1] = kept[in[w / 2] >> 4];
    }
  }
  return 1;
}

int DecodeBmpBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error) {
  if (size < kBmpFileHeaderBytes || data[0] != 'B' || data[1] != 'M')
    return Fail(error, ImageError::kNotBmp);
  if (!DecodePackedDib(data + kBmpFileHeaderBytes, size - kBmpFileHeaderBytes, facts, target, error))
    return 0;
  facts->fileBound += kBmpFileHeaderBytes;
  return 1;
}
