// MAG writer: 16 colours, 400-line mode, display rectangle at (0, 0). The
// format itself is described in mag_decoder.cpp.
//
// File written, for a W x H picture (W a multiple of 8) and a comment of n bytes:
//
//   0          identification text, 32 bytes, "MAKI02  " first, padded with spaces
//   32         comment (n bytes), 0x1A
//   33 + n     header:  0x00, machine code 0, machine flag 0, screen mode 0,
//                       left 0, top 0, right W - 1, bottom H - 1,
//                       flag A at 80, flag B at 80 + A, flag B size (even),
//                       pixel data after flag B, pixel data size
//   65 + n     palette, 16 entries of green, red, blue
//   113 + n    flag A (A bytes), flag B (an odd size padded with a 0), pixel data
//
// Work buffer, with P = W x H / 2 (pixel data at most), F = W x H / 8 (flag
// bytes), A = (F + 7) / 8 (flag A bytes):
//
//   [ flag A: A ][ flags: F, flag B built over them; 2F reserved ][ pixel data: P ]
//
// Unit choice, for every unit of 4 pixels left to right and top to bottom:
// the flag of the unit above when its copy position still matches; else the
// first position of kCandidateOrder that lies inside the picture and
// matches; else flag 0 and 2 bytes of pixel data (high nibble first).
#include "mag_encoder.h"

#include <cstddef>
#include <cstring>

#include "brisa.h"
#include "large_buffer.h"
#include "mag_decoder.h"

namespace {

constexpr DWORD kUnitPixels = 4;        // a 16-colour unit: 4 pixels
constexpr DWORD kPixelsPerFlagByte = 8;  // two units
constexpr DWORD kColorCount = 16;
constexpr DWORD kPaletteBytes = 3 * kColorCount;
constexpr DWORD kFlagAOffset = (kMagHeaderBytes + kPaletteBytes + 1) & ~1u;  // even: 80
constexpr BYTE kScreenMode16 = 0x00;  // 16 colours, 400 lines
constexpr BYTE kMachineCode = 0x00;
constexpr BYTE kMachineFlag = 0x00;
constexpr BYTE kCommentEnd = 0x1A;
constexpr BYTE kFlagBPadding = 0x00;
constexpr LONG kMinHeight = 8;          // the reader refuses lower pictures
constexpr LONG kMaxSide = 65536;        // right and bottom are 16-bit fields
constexpr char kMagExtension[] = ".mag";

// The order in which copy positions are tried.
constexpr BYTE kCandidateOrder[15] = {1, 4, 5, 6, 7, 9, 10, 2, 8, 11, 12, 13, 14, 3, 15};

uint32_t Load32(const BYTE* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void PutLe16(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void PutLe32(BYTE* p, DWORD v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// Copy position p reads inside the picture at unit x of row y.
bool Usable(unsigned p, DWORD x, DWORD y) {
  return static_cast<LONG>(x) >= -kCopyPositions[p].dx && static_cast<LONG>(y) >= -kCopyPositions[p].dy;
}

bool WriteBlock(HFILE file, const void* data, DWORD count) {
  return _lwrite(file, data, static_cast<UINT>(count)) == count;
}

}  // namespace

DWORD EncodeMagUnits(BYTE* flags, BYTE* pixelsOut, const BYTE* src, DWORD rows, DWORD width,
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
      const uint32_t v = Load32(unit);
      unsigned chosen = 0;
      if (y > 0) {
        BYTE pair = (rowFlags - flagBytes)[x / 2];
        unsigned q = (x & 1) ? pair & 0x0F : pair >> 4;
        if (q && Load32(unit + offsets[q]) == v) chosen = q;
      }
      for (int i = 0; !chosen && i < 15; ++i) {
        unsigned p = kCandidateOrder[i];
        if (Usable(p, x, y) && Load32(unit + offsets[p]) == v) chosen = p;
      }
      if (chosen) {
        rowFlags[x / 2] |= static_cast<BYTE>((x & 1) ? chosen : chosen << 4);
      } else {
        *out++ = static_cast<BYTE>(unit[0] << 4 | unit[1]);
        *out++ = static_cast<BYTE>(unit[2] << 4 | unit[3]);
      }
    }
  }
  return static_cast<DWORD>(out - pixelsOut);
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

int SaveMag(const char* path, HDC hdc, const DibImage* image, const char* idText,
            const char* comment, ImageError* error) {
  const LONG w = image->width;
  const LONG h = image->height;
  if (w <= 0 || w % static_cast<LONG>(kPixelsPerFlagByte) != 0 || w > kMaxSide)
    return Fail(error, ImageError::kBadWidth);
  if (h < kMinHeight) return Fail(error, ImageError::kUnsupported);
  if (h > kMaxSide || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImagePixels)
    return Fail(error, ImageError::kTooLarge);
  if (CountColors(image->bits, h, w, image->stride) > kColorCount)
    return Fail(error, ImageError::kTooManyColors);

  // A name that already ends in ".mag", in any case, is written as given.
  char outPath[MAX_PATH_BYTES];
  MYMAKEPATH(outPath, path, "", "", "", nullptr);
  MYMAKEPATH(outPath, path, nullptr, nullptr, nullptr,
             lstrcmpi(outPath, kMagExtension) == 0 ? nullptr : kMagExtension);
  if (!outPath[0]) return Fail(error, ImageError::kCannotOpen);

  const DWORD pixels = static_cast<DWORD>(w) * static_cast<DWORD>(h);
  const DWORD maxPixelBytes = pixels >> 1;
  const DWORD flagBytes = maxPixelBytes >> 2;
  const DWORD flagABytes = (flagBytes + 7) >> 3;
  const DWORD workBytes = maxPixelBytes + 2 * flagBytes + flagABytes;
  BYTE* work = nullptr;
  HBITMAP workBitmap = CreateWorkBuffer(hdc, workBytes, &work);
  if (!workBitmap) return Fail(error, ImageError::kOutOfMemory);
  FillBytes(work, 0, workBytes);
  BYTE* flagA = work;
  BYTE* flags = work + flagABytes;
  BYTE* pixelData = flags + 2 * flagBytes;

  const DWORD pixelSize = EncodeMagUnits(flags, pixelData, image->bits, static_cast<DWORD>(h),
                                         static_cast<DWORD>(w), image->stride);
  DWORD flagBSize = EncodeMagFlags(flags, flagA, flags, static_cast<DWORD>(h),
                                   static_cast<DWORD>(w) / kUnitPixels);
  if (flagBSize & 1) flags[flagBSize++] = kFlagBPadding;

  // Identification text over 32 spaces, the comment after it, then 0x1A;
  // the header's 0x00 follows at once.
  BYTE lead[kMagIdBytes + kMagCommentMax + 1];
  std::memset(lead, ' ', kMagIdBytes);
  for (int i = 0; idText && i < kMagIdBytes && idText[i]; ++i) lead[i] = static_cast<BYTE>(idText[i]);
  if (std::memcmp(lead, kMagSignature, kMagSignatureBytes) != 0) {
    std::memset(lead, ' ', kMagIdBytes);
    std::memcpy(lead, kKovaMagIdText, sizeof kKovaMagIdText - 1);
  }
  DWORD commentBytes = 0;
  for (; comment && commentBytes < kMagCommentMax && comment[commentBytes]; ++commentBytes)
    lead[kMagIdBytes + commentBytes] = static_cast<BYTE>(comment[commentBytes]);
  lead[kMagIdBytes + commentBytes] = kCommentEnd;
  const DWORD leadBytes = kMagIdBytes + commentBytes + 1;

  BYTE header[kMagHeaderBytes] = {0x00, kMachineCode, kMachineFlag, kScreenMode16};
  PutLe16(header + 4, 0);
  PutLe16(header + 6, 0);
  PutLe16(header + 8, static_cast<DWORD>(w - 1));
  PutLe16(header + 10, static_cast<DWORD>(h - 1));
  PutLe32(header + 12, kFlagAOffset);
  PutLe32(header + 16, kFlagAOffset + flagABytes);
  PutLe32(header + 20, flagBSize);
  PutLe32(header + 24, kFlagAOffset + flagABytes + flagBSize);
  PutLe32(header + 28, pixelSize);

  BYTE palette[kPaletteBytes];
  for (DWORD i = 0; i < kColorCount; ++i) {
    palette[3 * i] = image->colors[i].rgbGreen;
    palette[3 * i + 1] = image->colors[i].rgbRed;
    palette[3 * i + 2] = image->colors[i].rgbBlue;
  }

  int ok = 0;
  HFILE file = _lcreat(outPath, 0);
  if (file == HFILE_ERROR) {
    Fail(error, ImageError::kCannotOpen);
  } else {
    // A failed write makes _lclose drop the new file, leaving the target as it was.
    bool written = WriteBlock(file, lead, leadBytes) && WriteBlock(file, header, kMagHeaderBytes) &&
                   WriteBlock(file, palette, kPaletteBytes) &&
                   WriteFileRange(file, flagA, flagABytes) && WriteFileRange(file, flags, flagBSize) &&
                   WriteFileRange(file, pixelData, pixelSize);
    bool closed = _lclose(file) != HFILE_ERROR;
    ok = written && closed ? 1 : Fail(error, ImageError::kWriteFailed);
  }
  DeleteObject(workBitmap);
  return ok;
}
