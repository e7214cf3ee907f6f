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

ImageError ParsePackedDib(const BYTE* p, DWORD size, PackedDib& dib) {
  constexpr DibRules kRead{DibDepth(4) | DibDepth(8), true, true};
  DibLayout layout;
  switch (CheckPackedDib(p, size, kRead, &layout)) {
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
  return ImageError::kNone;
}

// Expands an RLE8 / RLE4 stream into bottom-up 8-bit rows of rowBytes.
// Pixels the stream skips or leaves out stay 0; pixels beyond a row's end
// are dropped; a stream without its end mark ends where its data ends.
void ExpandRle(const PackedDib& dib, BYTE* rows, size_t rowBytes) {
  const BYTE* s = dib.data;
  const BYTE* end = dib.data + dib.dataBytes;
  bool four = dib.compression == BI_RLE4;
  LONG x = 0, y = 0;
  auto put = [&](BYTE v) {
    if (x < dib.width && y < dib.height) rows[static_cast<size_t>(y) * rowBytes + x] = v;
    ++x;
  };
  while (end - s >= 2 && y < dib.height) {
    BYTE count = s[0], value = s[1];
    s += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        put(four ? static_cast<BYTE>(i & 1 ? value & 0x0F : value >> 4) : value);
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
      for (int i = 0; i < value; ++i)
        put(four ? static_cast<BYTE>(i & 1 ? s[i / 2] & 0x0F : s[i / 2] >> 4) : s[i]);
      s += (bytes + 1) & ~static_cast<size_t>(1);
    }
  }
}


// The table index of pixel x of a row of bitCount (4 or 8) bits.
BYTE IndexAt(const BYTE* row, int bitCount, LONG x) {
  if (bitCount == 8) return row[x];
  return static_cast<BYTE>((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
}

}  // namespace

int DecodePackedDib(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                    ImageError* error) {
  std::memset(facts, 0, sizeof *facts);
  PackedDib dib;
  ImageError parsed = ParsePackedDib(data, size > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(size), dib);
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
  if (!target.rows) return 1;

  const BYTE* rows = dib.data;
  size_t rowBytes = (static_cast<size_t>(w) * dib.bitCount + 31) / 32 * 4;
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
  for (LONG y = 0; y < h; ++y) {
    const BYTE* in = rows + static_cast<size_t>(dib.height < 0 ? y : h - 1 - y) * rowBytes;
    BYTE* row = out + static_cast<ptrdiff_t>(y) * stride;
    for (LONG x = 0; x < w; ++x) {
      BYTE v = IndexAt(in, bitCount, x);
      row[x] = v < dib.tableSize ? v : 0;
    }
  }
  return 1;
}

int DecodeBmpBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error) {
  if (size < kBmpFileHeaderBytes || data[0] != 'B' || data[1] != 'M')
    return Fail(error, ImageError::kNotBmp);
  return DecodePackedDib(data + kBmpFileHeaderBytes, size - kBmpFileHeaderBytes, facts, target,
                         error);
}
