// Packed DIBs to and from DibImage.
//
// A packed DIB is what follows the 14-byte file header in a BMP file, and
// what the clipboard carries as CF_DIB:
//
//   header        BITMAPINFOHEADER (biSize >= 40) or BITMAPCOREHEADER (12)
//   colour table  RGBQUAD[t] (core: RGBTRIPLE[t]); t = biClrUsed, or 2^bits
//   rows          bottom row first (biHeight > 0) or top row first (< 0),
//                 each padded to 4 bytes; or an RLE8 / RLE4 stream:
//
//   RLE           n > 0, v   n pixels of v (RLE4: alternating nibbles of v)
//                 0, 0       end of row          0, 1   end of picture
//                 0, 2, dx, dy  move right and up 0, n >= 3  n literal
//                 pixels (RLE4: n nibbles), padded to an even byte count
//
// Only 4- and 8-bit pictures are read. Pixels keep their indexes: the
// image's colour table is the source's, and the transfer matches colours
// index by index.
#include "dib_exchange.h"

#include <cstring>
#include <vector>

#include "brisa.h"
#include "large_buffer.h"

namespace {

constexpr DWORD kCoreHeaderBytes = 12;
constexpr int kMaxDibSide = 32767;  // sides pass through 16-bit arithmetic
constexpr BYTE kUnusedColourByte = 0xE0;  // entries beyond the table: light grey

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
  if (size < kCoreHeaderBytes) return ImageError::kNotBmp;
  DWORD headerBytes;
  std::memcpy(&headerBytes, p, 4);
  int planes, entryBytes;
  if (headerBytes == kCoreHeaderBytes) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, p, sizeof core);
    dib.width = core.bcWidth;
    dib.height = core.bcHeight;
    planes = core.bcPlanes;
    dib.bitCount = core.bcBitCount;
    entryBytes = 3;
  } else if (headerBytes >= sizeof(BITMAPINFOHEADER) && headerBytes <= size) {
    BITMAPINFOHEADER info;
    std::memcpy(&info, p, sizeof info);
    dib.width = info.biWidth;
    dib.height = info.biHeight;
    planes = info.biPlanes;
    dib.bitCount = info.biBitCount;
    dib.compression = info.biCompression;
    dib.tableSize = static_cast<int>(info.biClrUsed > 256 ? 257 : info.biClrUsed);
    entryBytes = 4;
  } else {
    return ImageError::kNotBmp;
  }
  if (planes != 1 || (dib.bitCount != 4 && dib.bitCount != 8)) return ImageError::kUnsupported;
  int n = MYPOW(2, dib.bitCount);
  if (dib.tableSize == 0) dib.tableSize = n;
  if (dib.tableSize > 256) return ImageError::kBadHeader;
  bool rle = dib.compression == BI_RLE8 || dib.compression == BI_RLE4;
  if (dib.compression != BI_RGB &&
      !(dib.compression == (dib.bitCount == 8 ? BI_RLE8 : BI_RLE4)))
    return ImageError::kUnsupported;
  int64_t side = dib.height < 0 ? -static_cast<int64_t>(dib.height) : dib.height;
  if (dib.width < 1 || side < 1 || dib.width > kMaxDibSide || side > kMaxDibSide ||
      (rle && dib.height < 0))
    return ImageError::kBadHeader;
  if (static_cast<uint64_t>(dib.width) * static_cast<uint64_t>(side) > kMaxImagePixels)
    return ImageError::kTooLarge;

  uint64_t tableEnd = headerBytes + static_cast<uint64_t>(dib.tableSize) * entryBytes;
  if (tableEnd > size) return ImageError::kTruncated;
  for (int i = 0; i < dib.tableSize; ++i) {
    const BYTE* e = p + headerBytes + static_cast<size_t>(i) * entryBytes;
    dib.table[i] = {e[0], e[1], e[2], 0};
  }
  dib.data = p + tableEnd;
  dib.dataBytes = size - static_cast<DWORD>(tableEnd);
  if (!rle) {
    uint64_t rowBytes = (static_cast<uint64_t>(dib.width) * dib.bitCount + 31) / 32 * 4;
    if (rowBytes * static_cast<uint64_t>(side) > dib.dataBytes) return ImageError::kTruncated;
  }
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

}  // namespace

int DibImageFromPackedDib(HGLOBAL dib, HDC hdc, DibImage* image, ImageError* error) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
  if (!p) return Fail(error, ImageError::kNotBmp);
  PackedDib source;
  ImageError parsed = ParsePackedDib(p, GlobalSize(dib), source);
  if (parsed != ImageError::kNone) {
    GlobalUnlock(dib);
    return Fail(error, parsed);
  }

  // What the transfer reads: a BITMAPINFOHEADER with RGBQUADs, and rows.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = source.width;
  info.header.biHeight = source.height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(source.bitCount);
  info.header.biClrUsed = static_cast<DWORD>(source.tableSize);
  std::memcpy(info.colors, source.table, sizeof info.colors);
  const BYTE* rows = source.data;
  std::vector<BYTE> expanded;
  if (source.compression != BI_RGB) {
    size_t rowBytes = RoundRowBytes(static_cast<uint16_t>(source.width));
    expanded.assign(rowBytes * static_cast<size_t>(source.height), 0);
    ExpandRle(source, expanded.data(), rowBytes);
    info.header.biBitCount = 8;
    rows = expanded.data();
  }

  std::memset(image->colors, kUnusedColourByte, sizeof image->colors);
  for (int i = 0; i < source.tableSize; ++i) {
    image->colors[i].rgbBlue = source.table[i].rgbBlue;
    image->colors[i].rgbGreen = source.table[i].rgbGreen;
    image->colors[i].rgbRed = source.table[i].rgbRed;
  }
  LONG w = source.width;
  LONG h = source.height < 0 ? -source.height : source.height;
  if (!CreateDibImage(hdc, image, w, h, 0)) {
    GlobalUnlock(dib);
    return Fail(error, ImageError::kOutOfMemory);
  }
  HGDIOBJ previous = SelectObject(hdc, image->bitmap);
  StretchDIBits(hdc, 0, 0, w, h, 0, 0, w, h, rows, reinterpret_cast<const BITMAPINFO*>(&info),
                DIB_RGB_COLORS, SRCCOPY);
  SelectObject(hdc, previous);

  image->header.biClrUsed = 256;
  bool high = HIWORD(CountColors(image->bits, image->height, image->width, image->stride)) != 0;
  image->header.biClrImportant = high ? 256 : 16;
  GlobalUnlock(dib);
  return 1;
}

int LoadBmpFile(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  HGLOBAL h = MYOPENDIBFILE(path);
  if (!h) {
    HFILE probe = _lopen(path, OF_READ);
    if (probe == HFILE_ERROR) return Fail(error, ImageError::kCannotOpen);
    bool readable = FileLength(probe) >= 0;
    _lclose(probe);
    return Fail(error, readable ? ImageError::kNotBmp : ImageError::kTooLarge);
  }
  int r = DibImageFromPackedDib(h, hdc, image, error);
  MYGLOBALUNLOCKFREE(h);
  return r;
}

HGLOBAL BuildClipboardDib(const DibImage* image, int left, int top, int right, int bottom) {
  if (!image->bitmap || left < 0 || top < 0 || right < left || bottom < top ||
      right >= image->width || bottom >= image->height)
    return 0;
  int w = right - left + 1;
  int h = bottom - top + 1;
  size_t rowBytes = RoundRowBytes(static_cast<uint16_t>(w));
  constexpr size_t kInfoBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  HGLOBAL block = 0;
  void* p = nullptr;
  if (!MYGLOBALALLOCLOCK(block, p, static_cast<DWORD>(rowBytes * h + kInfoBytes))) return 0;
  BYTE* out = static_cast<BYTE*>(p);
  std::memcpy(out, &image->header, kInfoBytes);
  BITMAPINFOHEADER header;
  std::memcpy(&header, out, sizeof header);
  header.biWidth = w;
  header.biHeight = h;
  std::memcpy(out, &header, sizeof header);
  out += kInfoBytes;
  for (int y = bottom; y >= top; --y, out += rowBytes)
    CopyToTiled(out, image->bits + static_cast<size_t>(y) * image->stride + left, w);
  GlobalUnlock(block);
  return block;
}
