// MAG reader.
//
// File layout (numbers little-endian):
//
//   file offset 0    "MAKI02  "                    signature, 8 bytes
//               8    machine code (4), user name (18): with the signature the
//                    32-byte identification text
//              32    comment, up to a byte 0x1A
//               h    header, 32 bytes, at the file's first byte 0x00 (h < 32768)
//            h + 32  palette: 16 or 256 entries of green, red, blue
//
//   header   +0  0x00            +1  machine code    +2  machine flag
//            +3  screen mode     bit 7: 256 colours  bit 0: 200-line (rows shown twice)
//            +4  left   +6  top   +8  right   +10  bottom     16 bits, inclusive
//            +12 flag A offset   +16 flag B offset   +20 flag B size
//            +24 pixel offset    +28 pixel size      32 bits, offsets from h
//
// The picture is coded in units of 2 bytes of pixel data: 4 pixels of 4 bits
// (16 colours, high nibble first) or 2 pixels of 8 bits (256 colours). The
// display rectangle is widened to whole flag bytes (8 or 4 pixels) and the
// picture decoded over that whole span. Every unit has a 4-bit flag, two per
// flag byte:
//
//   flag byte   [ 7..4: left unit | 3..0: right unit ]
//   flag 0      the next 2 bytes of pixel data        16 colours: 12 34 -> 1 2 3 4
//   flag p      a copy of the unit kCopyPositions[p] away (left in units, up in rows)
//
// Each row of flag bytes is stored XORed with the row above, then packed into
// flag A, one bit per flag byte (most significant first; 1 = nonzero), and
// flag B, the nonzero flag bytes in order.
//
// Loading runs three passes: flag expansion, one pass over the units straight
// into the image memory, and row doubling for 200-line files. Every offset and
// size is checked against the file before anything is allocated; a flag
// stream is checked against the data it consumes once per flag A byte and
// once per row.
#include "mag_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "large_buffer.h"

namespace {

constexpr BYTE kCommentEnd = 0x1A;
constexpr BYTE kHeaderStart = 0x00;
constexpr LONG kMaxHeaderOffset = 32767;  // the header offset is a signed 16-bit value
constexpr UINT kScanBlockBytes = 512;
constexpr DWORD kPaletteEntryBytes = 3;   // green, red, blue

constexpr DWORD kPixelBytesPerUnit = 2;
constexpr LONG kUnitBytes16 = 4;   // a 16-colour unit: 4 one-byte pixels in the image
constexpr LONG kUnitBytes256 = 2;  // a 256-colour unit: 2 pixels
constexpr DWORD kSpanAlign16 = 8;  // pixels per flag byte
constexpr DWORD kSpanAlign256 = 4;
constexpr DWORD kMinSide = 8;      // narrower or lower pictures are refused
// From this row on every copy source lies inside the picture: no position
// goes more than 16 rows up, and 4 units to the left (a row has at least 2)
// stay within the two rows above.
constexpr DWORD kRowsWithCopyChecks = 16;

static_assert(std::endian::native == std::endian::little,
              "units are assembled as little-endian 32-bit words");

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

DWORD Le32(const BYTE* p) { return Le16(p) | (static_cast<DWORD>(Le16(p + 2)) << 16); }

// Identification text, comment and header of an open file; see ReadMagHeader.
int ReadHeaderFrom(HFILE file, BYTE header[32], char* idText, char* comment, int commentMax,
                   ImageError* error) {
  BYTE block[kScanBlockBytes];
  UINT got = _lread(file, block, kScanBlockBytes);
  if (got > kScanBlockBytes) got = 0;
  if (got < static_cast<UINT>(kMagSignatureBytes) ||
      std::memcmp(block, kMagSignature, kMagSignatureBytes) != 0)
    return Fail(error, ImageError::kNotMag);
  if (idText) {
    std::memset(idText, ' ', kMagIdBytes);
    idText[kMagIdBytes] = 0;
    for (UINT i = 0; i < got && i < static_cast<UINT>(kMagIdBytes) && block[i] != kCommentEnd; ++i)
      idText[i] = static_cast<char>(block[i]);
  }
  bool collecting = comment != nullptr;
  if (comment) comment[0] = 0;
  int collected = 0;
  LONG headerOffset = -1;
  for (LONG blockOffset = 0;;) {
    for (UINT i = 0; i < got && headerOffset < 0; ++i) {
      BYTE b = block[i];
      if (collecting && blockOffset + static_cast<LONG>(i) >= kMagIdBytes) {
        if (b == kCommentEnd || collected >= commentMax) {
          comment[collected] = 0;
          collecting = false;
        } else {
          comment[collected++] = static_cast<char>(b);
          collecting = b != 0;  // a 0 ends the string by itself
        }
      }
      if (b == kHeaderStart) headerOffset = blockOffset + static_cast<LONG>(i);
    }
    if (headerOffset > kMaxHeaderOffset ||
        (headerOffset < 0 && blockOffset + static_cast<LONG>(got) > kMaxHeaderOffset))
      return Fail(error, ImageError::kBadHeader);
    if (headerOffset >= 0) break;
    if (got < kScanBlockBytes) return Fail(error, ImageError::kNotMag);  // no header at all
    blockOffset += static_cast<LONG>(got);
    got = _lread(file, block, kScanBlockBytes);
    if (got > kScanBlockBytes) got = 0;
  }
  if (_llseek(file, headerOffset, 0) != headerOffset ||
      _lread(file, header, kMagHeaderBytes) != static_cast<UINT>(kMagHeaderBytes))
    return Fail(error, ImageError::kTruncated);
  return headerOffset;
}

void ParseHeader(const BYTE raw[32], int headerOffset, MagHeader* h) {
  h->headerStart = raw[0];
  h->machineCode = raw[1];
  h->machineFlag = raw[2];
  h->screenMode = raw[3];
  h->displayLeft = Le16(raw + 4);
  h->displayTop = Le16(raw + 6);
  h->displayRight = Le16(raw + 8);
  h->displayBottom = Le16(raw + 10);
  h->aFlgOff = Le32(raw + 12) + static_cast<DWORD>(headerOffset);
  h->bFlgOff = Le32(raw + 16) + static_cast<DWORD>(headerOffset);
  h->bFlgSize = Le32(raw + 20);
  h->pixelOff = Le32(raw + 24) + static_cast<DWORD>(headerOffset);
  h->pixelSize = Le32(raw + 28);
  h->displayWidth = static_cast<WORD>(h->displayRight - h->displayLeft + 1);
  h->displayHeight = static_cast<WORD>(h->displayBottom - h->displayTop + 1);
  h->headerOffset = static_cast<DWORD>(headerOffset);
  h->paletteOffset = static_cast<WORD>(headerOffset + kMagHeaderBytes);
}

int LoadHeaderFrom(HFILE file, MagHeader* header, char* idText, char* comment, int commentMax,
                   ImageError* error) {
  BYTE raw[kMagHeaderBytes];
  int offset = ReadHeaderFrom(file, raw, idText, comment, commentMax, error);
  if (offset) ParseHeader(raw, offset, header);
  return offset;
}

// A header offset field as a file offset, without the 32-bit wrap.
uint64_t FileOffset(DWORD loaded, const MagHeader& h) {
  return static_cast<uint64_t>(loaded - h.headerOffset) + h.headerOffset;
}

// What LoadMag reads where, once the header has been checked against the file.
struct MagPlan {
  bool colors256, lines200;
  DWORD width, height, unitsPerRow, flagTotal, colorCount;
  DWORD flagAOffset, flagABytes;  // the bytes flag A needs
  DWORD flagBOffset, flagBBytes;  // the flag B bytes the file holds (at most bFlgSize)
  DWORD pixelOffset, pixelBytes;  // likewise for the pixel data
};

// Sizes overstated by the header are cut to the file; whether the data that
// is there suffices is decided while decoding.
int PlanMag(const MagHeader& h, uint64_t fileLength, MagPlan* plan, ImageError* error) {
  plan->colors256 = (h.screenMode & kScreenMode256) != 0;
  plan->lines200 = (h.screenMode & kScreenMode200Line) != 0;
  if (h.displayRight < h.displayLeft || h.displayBottom < h.displayTop)
    return Fail(error, ImageError::kBadHeader);
  DWORD align = plan->colors256 ? kSpanAlign256 : kSpanAlign16;
  plan->width = (h.displayRight & ~(align - 1)) + align - (h.displayLeft & ~(align - 1));
  plan->height = static_cast<DWORD>(h.displayBottom - h.displayTop) + 1;
  if (plan->width < kMinSide || plan->height < kMinSide) return Fail(error, ImageError::kBadHeader);
  uint64_t rows = plan->lines200 ? 2 * static_cast<uint64_t>(plan->height) : plan->height;
  if (plan->width > 65532 || plan->width * rows > kMaxImagePixels)
    return Fail(error, ImageError::kTooLarge);
  plan->unitsPerRow = plan->width / static_cast<DWORD>(plan->colors256 ? kUnitBytes256 : kUnitBytes16);
  plan->flagTotal = plan->unitsPerRow / 2 * plan->height;
  plan->colorCount = plan->colors256 ? 256 : 16;

  if (h.paletteOffset + uint64_t{kPaletteEntryBytes} * plan->colorCount > fileLength)
    return Fail(error, ImageError::kTruncated);
  uint64_t a = FileOffset(h.aFlgOff, h);
  uint64_t b = FileOffset(h.bFlgOff, h);
  uint64_t p = FileOffset(h.pixelOff, h);
  plan->flagABytes = (plan->flagTotal + 7) / 8;
  if (b < a || b - a < plan->flagABytes) return Fail(error, ImageError::kBadHeader);
  if (a + plan->flagABytes > fileLength || b > fileLength || p > fileLength)
    return Fail(error, ImageError::kTruncated);
  plan->flagAOffset = static_cast<DWORD>(a);
  plan->flagBOffset = static_cast<DWORD>(b);
  plan->flagBBytes = static_cast<DWORD>(std::min<uint64_t>(h.bFlgSize, fileLength - b));
  plan->pixelOffset = static_cast<DWORD>(p);
  plan->pixelBytes = static_cast<DWORD>(std::min<uint64_t>(h.pixelSize, fileLength - p));
  return 1;
}

bool ReadExactly(HFILE file, BYTE* dest, DWORD offset, DWORD count) {
  return count == 0 || ReadFileRange(file, dest, static_cast<LONG>(offset), static_cast<LONG>(count)) ==
                           static_cast<LONG>(count);
}

// Flags and pixel data of a checked plan, decoded into a new image. The first
// scratchBytes of the work buffer hold the raw flags and later the pixel data,
// the expanded flags follow them.
int DecodeWithWork(HFILE file, HDC hdc, const MagPlan& plan, const BYTE* palette, BYTE* work,
                   DWORD scratchBytes, DibImage* image, ImageError* error) {
  BYTE* flagA = work;
  BYTE* flagB = work + plan.flagABytes;
  BYTE* flags = work + scratchBytes;
  if (!ReadExactly(file, flagA, plan.flagAOffset, plan.flagABytes) ||
      !ReadExactly(file, flagB, plan.flagBOffset, plan.flagBBytes))
    return Fail(error, ImageError::kTruncated);
  if (!ExpandMagFlags(flagB, plan.flagBBytes, flagA, plan.flagABytes, flags, plan.height,
                      plan.unitsPerRow, error))
    return 0;
  if (!ReadExactly(file, work, plan.pixelOffset, plan.pixelBytes))
    return Fail(error, ImageError::kTruncated);
  for (DWORD i = 0; i < plan.colorCount; ++i) {
    const BYTE* grb = palette + kPaletteEntryBytes * i;
    image->colors[i] = RGBQUAD{grb[2], grb[0], grb[1], 0};
  }
  DWORD rows = plan.lines200 ? 2 * plan.height : plan.height;
  if (!CreateDibImage(hdc, image, static_cast<LONG>(plan.width), static_cast<LONG>(rows), 0))
    return Fail(error, ImageError::kOutOfMemory);
  image->header.biClrImportant = plan.colorCount;
  int ok = plan.colors256 ? DecodeMag256(flags, work, plan.pixelBytes, image->bits, plan.height,
                                         plan.unitsPerRow, image->stride, error)
                          : DecodeMag16(flags, work, plan.pixelBytes, image->bits, plan.height,
                                        plan.unitsPerRow, image->stride, error);
  if (!ok) {
    ReleaseDibImage(image);
    return 0;
  }
  if (plan.lines200) DoubleRows(image->bits, plan.height, image->stride);
  return 1;
}

int DecodePlan(HFILE file, HDC hdc, const MagHeader& h, const MagPlan& plan, DibImage* image,
               ImageError* error) {
  BYTE palette[256 * kPaletteEntryBytes] = {};
  if (!ReadExactly(file, palette, h.paletteOffset, kPaletteEntryBytes * plan.colorCount))
    return Fail(error, ImageError::kTruncated);
  DWORD scratchBytes = std::max(plan.flagABytes + plan.flagBBytes, plan.pixelBytes);
  BYTE* work = nullptr;
  HBITMAP workBitmap = CreateWorkBuffer(hdc, plan.flagTotal + scratchBytes, &work);
  if (!workBitmap) return Fail(error, ImageError::kOutOfMemory);
  int ok = DecodeWithWork(file, hdc, plan, palette, work, scratchBytes, image, error);
  DeleteObject(workBitmap);
  return ok;
}

// 2 bytes of pixel data for every flag 0 of one row of flag bytes.
DWORD RowPixelDemand(const BYTE* flags, DWORD flagBytes) {
  DWORD units = 0;
  for (DWORD i = 0; i < flagBytes; ++i) units += ((flags[i] & 0xF0) == 0) + ((flags[i] & 0x0F) == 0);
  return units * kPixelBytesPerUnit;
}

constexpr std::array<uint16_t, 256> MakeNibblePairs() {
  std::array<uint16_t, 256> pairs{};
  for (unsigned b = 0; b < 256; ++b) pairs[b] = static_cast<uint16_t>((b >> 4) | (b & 15) << 8);
  return pairs;
}
constexpr auto kNibblePairs = MakeNibblePairs();  // 0xAB -> bytes 0A 0B

// The image bytes of a unit made from its 2 bytes of pixel data. 16 colours:
// 0xAB 0xCD -> 0A 0B 0C 0D, each byte spread through kNibblePairs (fewer
// instructions than the shifts and masks on the select's critical path).
template <LONG kUnitBytes>
inline auto NewUnit(const BYTE* pixels) {
  if constexpr (kUnitBytes == kUnitBytes16) {
    return kNibblePairs[pixels[0]] | static_cast<uint32_t>(kNibblePairs[pixels[1]]) << 16;
  } else {
    uint16_t v;
    std::memcpy(&v, pixels, 2);
    return v;
  }
}

// One unit where anything may be wrong: new pixel data for flag 0 (the
// caller has checked that there is enough), else a copy of an earlier unit
// whose source is checked to lie inside the picture (position is the unit's
// byte offset from the picture's first byte).
template <LONG kUnitBytes>
inline bool PutUnitChecked(unsigned flag, BYTE* out, ptrdiff_t position, const BYTE*& pixels,
                           const LONG offsets[16]) {
  if (flag == 0) {
    auto v = NewUnit<kUnitBytes>(pixels);
    std::memcpy(out, &v, kUnitBytes);
    pixels += kPixelBytesPerUnit;
  } else {
    if (position + offsets[flag] < 0) return false;
    std::memcpy(out, out + offsets[flag], kUnitBytes);
  }
  return true;
}

template <LONG kUnitBytes>
using UnitWord = decltype(NewUnit<kUnitBytes>(nullptr));

template <LONG kUnitBytes>
inline UnitWord<kUnitBytes> LoadUnit(const BYTE* p) {
  UnitWord<kUnitBytes> v;
  std::memcpy(&v, p, kUnitBytes);
  return v;
}

// A row whose copy sources all lie inside the picture and whose pixel data
// holds 2 bytes for every unit. Each unit is chosen without a branch: the new
// value, the unit just written (kept in a register: flag 1, the most common
// copy) and the copy source are all read and the flag's one kept. Flags 0 and
// 1 read a long-written unit of the row above instead (loadOffsets), so that
// no unit waits for the store of the one before it. The flag byte 0x11 (both
// units repeat the one before, most of a flat picture) is one store.
template <LONG kUnitBytes>
void DecodeRow(const BYTE* flags, DWORD flagBytes, BYTE* out, const BYTE*& pixels,
               const LONG loadOffsets[16]) {
  using Word = UnitWord<kUnitBytes>;
  constexpr BYTE kBothLeft = 0x11;
  constexpr BYTE kBothAbove = 0x44;
  Word last = LoadUnit<kUnitBytes>(out - kUnitBytes);  // flag 1 at x = 0: end of the row above
  const BYTE* p = pixels;
  auto put = [&](unsigned flag, BYTE* unit) {
    const Word fresh = NewUnit<kUnitBytes>(p);
    const Word copied = LoadUnit<kUnitBytes>(unit + loadOffsets[flag]);
    const Word isNew = static_cast<Word>(0u - (flag == 0));
    const Word isLeft = static_cast<Word>(0u - (flag == 1));
    last = static_cast<Word>((fresh & isNew) | (last & isLeft) | (copied & ~(isNew | isLeft)));
    std::memcpy(unit, &last, kUnitBytes);
    p += (flag == 0) * kPixelBytesPerUnit;
  };
  for (const BYTE* f = flags; f != flags + flagBytes; ++f, out += 2 * kUnitBytes) {
    const unsigned pair = *f;
    if (pair == kBothLeft) {
      const Word twice[2] = {last, last};
      std::memcpy(out, twice, 2 * kUnitBytes);
      continue;
    }
    if (pair == kBothAbove) {
      std::memcpy(out, out + loadOffsets[4], 2 * kUnitBytes);
      last = LoadUnit<kUnitBytes>(out + kUnitBytes);
      continue;
    }
    put(pair >> 4, out);
    put(pair & 0x0Fu, out + kUnitBytes);
  }
  pixels = p;
}

template <LONG kUnitBytes>
bool DecodeRowChecked(const BYTE* flags, DWORD flagBytes, BYTE* out, ptrdiff_t position,
                      const BYTE*& pixels, const LONG offsets[16]) {
  for (DWORD i = 0; i < flagBytes; ++i, out += 2 * kUnitBytes, position += 2 * kUnitBytes) {
    if (!PutUnitChecked<kUnitBytes>(flags[i] >> 4, out, position, pixels, offsets) ||
        !PutUnitChecked<kUnitBytes>(flags[i] & 0x0F, out + kUnitBytes, position + kUnitBytes, pixels,
                                    offsets))
      return false;
  }
  return true;
}

template <LONG kUnitBytes>
int DecodeUnits(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                DWORD unitsPerRow, LONG stride, ImageError* error) {
  LONG offsets[16], loadOffsets[16];
  BuildCopyOffsets(stride, kUnitBytes, offsets);
  std::memcpy(loadOffsets, offsets, sizeof offsets);
  loadOffsets[0] = loadOffsets[1] = -stride;
  const DWORD flagBytes = unitsPerRow / 2;
  const DWORD rowMaxDemand = unitsPerRow * kPixelBytesPerUnit;
  const BYTE* const pixelEnd = pixels + pixelSize;
  for (DWORD y = 0; y < rows; ++y, flags += flagBytes) {
    const ptrdiff_t position = static_cast<ptrdiff_t>(y) * stride;
    const DWORD left = static_cast<DWORD>(pixelEnd - pixels);
    if (y >= kRowsWithCopyChecks && left >= rowMaxDemand) {
      DecodeRow<kUnitBytes>(flags, flagBytes, dest + position, pixels, loadOffsets);
      continue;
    }
    if (left < rowMaxDemand && RowPixelDemand(flags, flagBytes) > left)
      return Fail(error, ImageError::kTruncated);
    if (!DecodeRowChecked<kUnitBytes>(flags, flagBytes, dest + position, position, pixels, offsets))
      return Fail(error, ImageError::kBadHeader);
  }
  return 1;
}

// Spreading one flag A byte: byte k of the 8 (k = 0 for the most significant
// bit) takes the next flag B byte when its bit is 1, else 0. Flag B byte j
// moves up by the number z_j of 0 bits before its 1 bit; z grows with j, so
// moving the bytes by 4, then 2, then 1 place, each as far as its z says,
// never lands one byte on another. kSpreads[bits] holds, for each of those
// steps, the places of the bytes that move in it. (A table, not
// std::popcount: the x86-64 baseline has no popcount instruction.)
struct FlagSpread {
  uint64_t taken;    // the places of the flag B bytes used
  uint64_t move[3];  // by 4, 2 and 1 bytes
  DWORD count;       // flag B bytes used
};

constexpr std::array<FlagSpread, 256> MakeFlagSpreads() {
  std::array<FlagSpread, 256> spreads{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    int target[8], count = 0;
    for (int k = 0; k < 8; ++k)
      if (bits & (0x80u >> k)) target[count++] = k;
    spreads[bits].count = static_cast<DWORD>(count);
    spreads[bits].taken = count == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
    for (int step = 0; step < 3; ++step) {
      const int by = 4 >> step;
      for (int j = 0; j < count; ++j) {
        const int z = target[j] - j;
        const int at = j + (z & ~(2 * by - 1) & 7);  // after the larger steps
        if (z & by) spreads[bits].move[step] |= uint64_t{0xFF} << (8 * at);
      }
    }
  }
  return spreads;
}
constexpr auto kSpreads = MakeFlagSpreads();

// The 8 flag bytes of one flag A byte, given the next 8 flag B bytes (in
// memory order, little-endian).
inline uint64_t SpreadFlagBytes(uint64_t flagB, const FlagSpread& s) {
  uint64_t v = flagB & s.taken;
  v = (v & ~s.move[0]) | ((v & s.move[0]) << 32);
  v = (v & ~s.move[1]) | ((v & s.move[1]) << 16);
  v = (v & ~s.move[2]) | ((v & s.move[2]) << 8);
  return v;
}

}  // namespace

int ReadMagHeader(const char* path, BYTE header[32], char* idText, char* comment, int commentMax) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return 0;
  int offset = ReadHeaderFrom(file, header, idText, comment, commentMax, nullptr);
  _lclose(file);
  return offset;
}

int LoadMagHeader(const char* path, MagHeader* header, char* idText, char* comment, int commentMax) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return 0;
  int offset = LoadHeaderFrom(file, header, idText, comment, commentMax, nullptr);
  _lclose(file);
  return offset;
}

int LoadMag(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return Fail(error, ImageError::kCannotOpen);
  MagHeader header;
  MagPlan plan;
  LONG length = FileLength(file);
  int ok = (length >= 0 || Fail(error, ImageError::kTooLarge)) &&
           LoadHeaderFrom(file, &header, nullptr, nullptr, 0, error) &&
           PlanMag(header, static_cast<uint64_t>(length), &plan, error) &&
           DecodePlan(file, hdc, header, plan, image, error);
  _lclose(file);
  return ok;
}

void BuildCopyOffsets(LONG stride, LONG unitBytes, LONG offsets[16]) {
  for (int p = 0; p < 16; ++p)
    offsets[p] = kCopyPositions[p].dy * stride + kCopyPositions[p].dx * unitBytes;
}

int ExpandMagFlags(const BYTE* flagB, DWORD flagBSize, const BYTE* flagA, DWORD flagASize,
                   BYTE* dest, DWORD rows, DWORD unitsPerRow, ImageError* error) {
  const DWORD rowBytes = unitsPerRow / 2;
  const DWORD n = rows * rowBytes;
  if (flagASize < (n + 7) / 8) return Fail(error, ImageError::kTruncated);
  const BYTE* const flagBEnd = flagB + flagBSize;
  // The next flag B byte where flag A has a 1, else 0. While 8 flag B bytes
  // remain, a whole flag A byte is spread in three shift steps (kSpreads).
  for (DWORD i = 0; i < n; i += 8) {
    const DWORD count = std::min<DWORD>(8, n - i);
    unsigned bits = flagA[i / 8];
    BYTE* out = dest + i;
    if (count == 8 && bits == 0) {  // most of a flat picture
      std::memset(out, 0, 8);
      continue;
    }
    if (count == 8 && flagBEnd - flagB >= 8) {
      uint64_t v;
      std::memcpy(&v, flagB, 8);
      const FlagSpread& spread = kSpreads[bits];
      v = SpreadFlagBytes(v, spread);
      std::memcpy(out, &v, 8);
      flagB += spread.count;
      continue;
    }
    for (DWORD k = 0; k < count; ++k, bits <<= 1) {  // bits past the last flag byte are not flags
      if (!(bits & 0x80)) {
        out[k] = 0;
      } else if (flagB == flagBEnd) {
        return Fail(error, ImageError::kTruncated);
      } else {
        out[k] = *flagB++;
      }
    }
  }
  // Each row combined with the row above, which already holds its final
  // value: 8 bytes at a time where the rows are that far apart.
  DWORD j = rowBytes;
  if (rowBytes >= 8) {
    for (; j + 8 <= n; j += 8) {
      uint64_t v, above;
      std::memcpy(&v, dest + j, 8);
      std::memcpy(&above, dest + j - rowBytes, 8);
      v ^= above;
      std::memcpy(dest + j, &v, 8);
    }
  }
  for (; j < n; ++j) dest[j] ^= dest[j - rowBytes];
  return 1;
}

int DecodeMag16(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                DWORD unitsPerRow, LONG stride, ImageError* error) {
  return DecodeUnits<kUnitBytes16>(flags, pixels, pixelSize, dest, rows, unitsPerRow, stride, error);
}

int DecodeMag256(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                 DWORD unitsPerRow, LONG stride, ImageError* error) {
  return DecodeUnits<kUnitBytes256>(flags, pixels, pixelSize, dest, rows, unitsPerRow, stride, error);
}

void DoubleRows(BYTE* bits, DWORD rows, LONG stride) {
  for (DWORD i = rows; i-- > 0;) {
    const BYTE* row = bits + static_cast<ptrdiff_t>(i) * stride;
    CopyBytes(bits + static_cast<ptrdiff_t>(2 * i + 1) * stride, row, static_cast<DWORD>(stride));
    if (i > 0) CopyBytes(bits + static_cast<ptrdiff_t>(2 * i) * stride, row, static_cast<DWORD>(stride));
  }
}
