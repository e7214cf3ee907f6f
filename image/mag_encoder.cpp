// MAG writer: 16 or 256 colours, 400- or 200-line mode. The format itself
// is described in mag_decoder.cpp.
//
// File written, for a W x H picture, a comment of n bytes and C colours (16
// or 256); rows are stored widened to S pixels, W rounded up to whole flag
// bytes (8 pixels for 16 colours, 4 for 256), each continued with its last
// pixel, and the rectangle says W:
//
//   0          identification text, 32 bytes, "MAKI02  " first, padded with spaces
//   32         comment (n bytes), 0x1A
//   33 + n     header:  0x00, machine code, machine flag, screen mode (bit 7:
//                       256 colours, bit 0: 200 lines, every other row stored),
//                       left L, top T, right L + W - 1, bottom T + rows - 1,
//                       flag A at 32 + 3C (even), flag B after flag A, flag B
//                       size (even), pixel data after flag B, pixel data size
//   65 + n     palette, C entries of green, red, blue
//   then       flag A, flag B (an odd size padded with a 0), pixel data
//
// A unit is 4 pixels of 16 colours (stored as 2 bytes, high nibble first) or
// 2 pixels of 256 colours (stored as they are); a flag byte holds two units.
// Unit choice, for every unit left to right and top to bottom: the flag of
// the unit above when its copy position still matches; else the first
// position of kCandidateOrder that lies inside the picture and matches;
// else flag 0 and 2 bytes of pixel data.
#include "mag_encoder.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "mag_decoder.h"
#include "mki_decoder.h"

namespace {

constexpr DWORD kUnitPixels16 = 4;   // a 16-colour unit: 4 pixels
constexpr DWORD kUnitPixels256 = 2;  // a 256-colour unit: 2 pixels
constexpr LONG kFlagBytePixels16 = 8;  // two units
constexpr LONG kFlagBytePixels256 = 4;
constexpr BYTE kCommentEnd = 0x1A;
constexpr BYTE kFlagBPadding = 0x00;
constexpr LONG kMinSide = 8;            // the reader refuses narrower or lower pictures
constexpr LONG kMaxSide = 65536;        // right and bottom are 16-bit fields

// The order in which copy positions are tried.
constexpr BYTE kCandidateOrder[15] = {1, 4, 5, 6, 7, 9, 10, 2, 8, 11, 12, 13, 14, 3, 15};

// A unit's pixels as one word.
template <DWORD kUnitPixels>
auto LoadUnit(const BYTE* p) {
  if constexpr (kUnitPixels == kUnitPixels16) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
}

// Copy position p reads inside the picture at unit x of row y.
bool Usable(unsigned p, DWORD x, DWORD y) {
  return static_cast<LONG>(x) >= -kCopyPositions[p].dx && static_cast<LONG>(y) >= -kCopyPositions[p].dy;
}

template <DWORD kUnitPixels>
DWORD EncodeUnits(BYTE* flags, BYTE* pixelsOut, const BYTE* src, DWORD rows, DWORD width,
                  LONG stride) {
  LONG offsets[16];
  BuildCopyOffsets(stride, static_cast<LONG>(kUnitPixels), offsets);
  const DWORD units = width / kUnitPixels;
  const DWORD flagBytes = units / 2;
  BYTE* out = pixelsOut;
  for (DWORD y = 0; y < rows; ++y) {
    const BYTE* row = src + static_cast<ptrdiff_t>(y) * stride;
    BYTE* rowFlags = flags + static_cast<size_t>(y) * flagBytes;
    for (DWORD x = 0; x < units; ++x) {
      const BYTE* unit = row + x * kUnitPixels;
      const auto v = LoadUnit<kUnitPixels>(unit);
      unsigned chosen = 0;
      if (y > 0) {
        BYTE pair = (rowFlags - flagBytes)[x / 2];
        unsigned q = (x & 1) ? pair & 0x0F : pair >> 4;
        if (q && LoadUnit<kUnitPixels>(unit + offsets[q]) == v) chosen = q;
      }
      for (int i = 0; !chosen && i < 15; ++i) {
        unsigned p = kCandidateOrder[i];
        if (Usable(p, x, y) && LoadUnit<kUnitPixels>(unit + offsets[p]) == v) chosen = p;
      }
      if (chosen) {
        rowFlags[x / 2] |= static_cast<BYTE>((x & 1) ? chosen : chosen << 4);
      } else if constexpr (kUnitPixels == kUnitPixels16) {
        *out++ = static_cast<BYTE>(unit[0] << 4 | unit[1]);
        *out++ = static_cast<BYTE>(unit[2] << 4 | unit[3]);
      } else {
        *out++ = unit[0];
        *out++ = unit[1];
      }
    }
  }
  return static_cast<DWORD>(out - pixelsOut);
}

void PutBytes(std::vector<BYTE>* out, const BYTE* bytes, size_t count) {
  out->insert(out->end(), bytes, bytes + count);
}

// The file's bytes for a checked picture of the given rows (every other one
// in 200-line mode) of w stored pixels, of which the rectangle covers the
// first width.
void BuildMagFile(const BYTE* bits, ptrdiff_t stride, DWORD w, DWORD width, DWORD rows,
                  const RGBQUAD* colors, const MagWriteFields& fields, std::vector<BYTE>* file) {
  const DWORD unitPixels = fields.colors256 ? kUnitPixels256 : kUnitPixels16;
  const DWORD colorCount = fields.colors256 ? 256 : 16;
  const DWORD units = w / unitPixels;
  const DWORD flagBytes = units / 2 * rows;
  const DWORD flagABytes = (flagBytes + 7) / 8;
  const DWORD maxPixelBytes = units * 2 * rows;
  std::vector<BYTE> flagA(flagABytes), flags(flagBytes + 1), pixelData(maxPixelBytes);
  const LONG rowStride = static_cast<LONG>(stride);
  const DWORD pixelSize =
      fields.colors256 ? EncodeUnits<kUnitPixels256>(flags.data(), pixelData.data(), bits, rows, w, rowStride)
                       : EncodeUnits<kUnitPixels16>(flags.data(), pixelData.data(), bits, rows, w, rowStride);
  DWORD flagBSize = EncodeMagFlags(flags.data(), flagA.data(), flags.data(), rows, units);
  if (flagBSize & 1) flags[flagBSize++] = kFlagBPadding;

  // Identification text over 32 spaces, the comment after it, then 0x1A;
  // the header's 0x00 follows at once.
  BYTE id[kMagIdBytes];
  std::memset(id, ' ', kMagIdBytes);
  for (int i = 0; fields.idText && i < kMagIdBytes && fields.idText[i]; ++i)
    id[i] = static_cast<BYTE>(fields.idText[i]);
  // The earlier format's text block keeps its machine code and user name.
  if (std::memcmp(id, kMkiSignatureA, kMkiSignatureBytes) == 0 ||
      std::memcmp(id, kMkiSignatureB, kMkiSignatureBytes) == 0)
    std::memcpy(id, kMagSignature, kMagSignatureBytes);
  if (std::memcmp(id, kMagSignature, kMagSignatureBytes) != 0) {
    std::memset(id, ' ', kMagIdBytes);
    std::memcpy(id, kKovaMagIdText, sizeof kKovaMagIdText - 1);
  }
  file->assign(id, id + kMagIdBytes);
  for (DWORD n = 0; fields.comment && n < kMagCommentMax && fields.comment[n]; ++n)
    file->push_back(static_cast<BYTE>(fields.comment[n]));
  file->push_back(kCommentEnd);

  const DWORD paletteBytes = 3 * colorCount;
  const DWORD flagAOffset = kMagHeaderBytes + paletteBytes;  // even
  const BYTE screenMode = static_cast<BYTE>((fields.colors256 ? kScreenMode256 : 0) |
                                            (fields.line200 ? kScreenMode200Line : 0));
  MagHeaderFields h{};
  h.machineCode = fields.machineCode;
  h.machineFlag = fields.machineFlag;
  h.screenMode = screenMode;
  h.left = fields.left;
  h.top = fields.top;
  h.right = static_cast<WORD>(fields.left + width - 1);
  h.bottom = static_cast<WORD>(fields.top + rows - 1);
  h.flagAOffset = flagAOffset;
  h.flagBOffset = flagAOffset + flagABytes;
  h.flagBSize = flagBSize;
  h.pixelOffset = flagAOffset + flagABytes + flagBSize;
  h.pixelSize = pixelSize;
  BYTE header[kMagHeaderBytes];
  WriteMagHeaderFields(h, header);
  PutBytes(file, header, kMagHeaderBytes);
  for (DWORD i = 0; i < colorCount; ++i)
    file->insert(file->end(), {colors[i].rgbGreen, colors[i].rgbRed, colors[i].rgbBlue});
  PutBytes(file, flagA.data(), flagABytes);
  PutBytes(file, flags.data(), flagBSize);
  PutBytes(file, pixelData.data(), pixelSize);
}

}  // namespace

bool AnyPixelFrom16(const BYTE* bits, ptrdiff_t stride, LONG w, LONG h) {
  for (LONG y = 0; y < h; ++y) {
    const BYTE* row = bits + y * stride;
    for (LONG x = 0; x < w; ++x)
      if (row[x] >= 16) return true;
  }
  return false;
}

DWORD EncodeMagUnits(BYTE* flags, BYTE* pixelsOut, const BYTE* src, DWORD rows, DWORD width,
                     LONG stride) {
  return EncodeUnits<kUnitPixels16>(flags, pixelsOut, src, rows, width, stride);
}

DWORD EncodeMagFlags(BYTE* flagBOut, BYTE* flagAOut, BYTE* flags, DWORD rows, DWORD unitsPerRow) {
  const DWORD rowBytes = unitsPerRow / 2;
  const DWORD n = rows * rowBytes;
  // Backwards, so that each row is combined with the row above as it was.
  if (rows > 1)
    for (DWORD i = n - rowBytes; i-- > 0;) flags[i + rowBytes] ^= flags[i];
  DWORD flagBSize = 0;
  BYTE mask = 0x80;
  BYTE bits = 0;
  for (DWORD i = 0; i < n; ++i) {
    BYTE f = flags[i];  // read before flag B, which never overtakes it, is written
    if (f) {
      flagBOut[flagBSize++] = f;
      bits |= mask;
    }
    mask >>= 1;
    if (!mask) {
      *flagAOut++ = bits;
      bits = 0;
      mask = 0x80;
    }
  }
  if (mask != 0x80) *flagAOut = bits;
  return flagBSize;
}

int EncodeMagBytes(const BYTE* bits, ptrdiff_t stride, LONG w, LONG h, const RGBQUAD* colors,
                   const MagWriteFields& fields, std::vector<BYTE>* out, ImageError* error) {
  // Rows are stored widened to whole flag bytes; the rectangle keeps the
  // picture's own width.
  const LONG align = fields.colors256 ? kFlagBytePixels256 : kFlagBytePixels16;
  const LONG span = (w + align - 1) / align * align;
  if (w <= 0 || span < kMinSide || span > kMaxImageWidth) return Fail(error, ImageError::kBadWidth);
  if (h < kMinSide) return Fail(error, ImageError::kUnsupported);
  if (h > kMaxSide || static_cast<uint64_t>(span) * static_cast<uint64_t>(h) > kMaxImagePixels)
    return Fail(error, ImageError::kTooLarge);
  if (!fields.colors256 && AnyPixelFrom16(bits, stride, w, h))
    return Fail(error, ImageError::kTooManyColors);
  // 200 lines: every row shown twice, so only rows that come in equal pairs.
  LONG rows = h;
  if (fields.line200) {
    rows = h / 2;
    if (h % 2 != 0 || rows < kMinSide) return Fail(error, ImageError::kUnsupported);
    for (LONG y = 0; y < rows; ++y)
      if (std::memcmp(bits + 2 * y * stride, bits + (2 * y + 1) * stride, static_cast<size_t>(w)) != 0)
        return Fail(error, ImageError::kUnsupported);
  }
  // The reader widens the rectangle to whole flag bytes from the left.
  const LONG left = fields.left & ~(align - 1);
  if (left + span > kMaxSide || fields.top + rows > kMaxSide) return Fail(error, ImageError::kTooLarge);
  MagWriteFields placed = fields;
  placed.left = static_cast<WORD>(left);
  try {
    // A width short of the span: each stored row continues with its last
    // pixel.
    std::vector<BYTE> widened;
    if (span != w) {
      widened.resize(static_cast<size_t>(span) * static_cast<size_t>(h));
      for (LONG y = 0; y < h; ++y) {
        BYTE* row = widened.data() + static_cast<size_t>(y) * static_cast<size_t>(span);
        std::memcpy(row, bits + y * stride, static_cast<size_t>(w));
        std::memset(row + w, row[w - 1], static_cast<size_t>(span - w));
      }
      bits = widened.data();
      stride = span;
    }
    BuildMagFile(bits, fields.line200 ? 2 * stride : stride, static_cast<DWORD>(span),
                 static_cast<DWORD>(w), static_cast<DWORD>(rows), colors, placed, out);
  } catch (const std::bad_alloc&) {
    return Fail(error, ImageError::kOutOfMemory);
  }
  return 1;
}
