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
//   header   0x00, machine code and flag, screen mode (bit 7: 256 colours,
//            bit 0: 200-line, rows shown twice), the display rectangle
//            (left, top, right, bottom; inclusive), then the offsets from h
//            and sizes of flag A, flag B and the pixel data (mag_header.cpp)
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
// Decoding works on the file's bytes in memory and runs three passes: flag
// expansion, one pass over the units straight into the picture's rows, and
// row doubling for 200-line files. Every offset and size is checked against
// the file before anything is allocated; a flag stream is checked against
// the data it consumes once per flag A byte and once per row.
//
// This file reads in that order: the reference decoding (one unit, one flag
// A bit at a time, as stated above), then the faster decoders that give the
// same bytes (a branchless row, flag A bytes spread whole, and the vector
// rows of mag_units_*.cpp) with the choice among them, then the header and
// the whole file.
#include "mag_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "mag_units.h"

namespace {

constexpr BYTE kCommentEnd = 0x1A;
constexpr BYTE kHeaderStart = 0x00;
constexpr LONG kMaxHeaderOffset = 32767;  // the header offset is a signed 16-bit value
constexpr DWORD kPaletteEntryBytes = 3;   // green, red, blue

constexpr DWORD kPixelBytesPerUnit = 2;
constexpr LONG kUnitBytes16 = 4;   // a 16-colour unit: 4 one-byte pixels in the image
constexpr LONG kUnitBytes256 = 2;  // a 256-colour unit: 2 pixels
constexpr DWORD kSpanAlign16 = 8;  // pixels per flag byte
constexpr DWORD kSpanAlign256 = 4;
constexpr DWORD kMinSide = 8;      // narrower or lower pictures are refused

static_assert(std::endian::native == std::endian::little,
              "units are assembled as little-endian 32-bit words");

// ---- Reference decoding -----------------------------------------------------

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

// A row of units, one at a time, each checked: the reference decoding, and
// the one for rows where a copy may reach above the picture or the pixel
// data may run out. false for a copy from outside the picture.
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

// Flag expansion, one flag A bit at a time: flag byte k of a flag A byte
// (k = 0 for its most significant bit) is the next flag B byte when the bit
// is 1, else 0; count bytes are made (bits past the last flag byte are not
// flags). false when flag B runs out.
inline bool SpreadFlagABits(unsigned bits, DWORD count, const BYTE*& flagB, const BYTE* flagBEnd,
                            BYTE* out) {
  for (DWORD k = 0; k < count; ++k, bits <<= 1) {
    if (!(bits & 0x80)) {
      out[k] = 0;
    } else if (flagB == flagBEnd) {
      return false;
    } else {
      out[k] = *flagB++;
    }
  }
  return true;
}

// Flag bytes from..n-1 XORed with the byte a row above, which already holds
// its final value.
inline void CombineWithRowsAbove(BYTE* flags, DWORD from, DWORD n, DWORD rowBytes) {
  for (DWORD j = from; j < n; ++j) flags[j] ^= flags[j - rowBytes];
}

// ---- Fast decoding ----------------------------------------------------------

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

// ---- Choosing the decoders --------------------------------------------------

void BuildCopyOffsets(LONG stride, LONG unitBytes, LONG offsets[16]) {
  for (int p = 0; p < 16; ++p)
    offsets[p] = kCopyPositions[p].dy * stride + kCopyPositions[p].dx * unitBytes;
}

namespace {

// Rows of units, through the vector decoder fast where it is given: it
// decodes runs of rows that need no checks beyond its own, and this loop
// takes each row it leaves (the end of the pixel data, or a copy it refused).
template <LONG kUnitBytes>
int DecodeUnits(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                DWORD unitsPerRow, LONG stride, MagRowsDecoder fast, ImageError* error) {
  LONG offsets[16], loadOffsets[16];
  BuildCopyOffsets(stride, kUnitBytes, offsets);
  std::memcpy(loadOffsets, offsets, sizeof offsets);
  loadOffsets[0] = loadOffsets[1] = -stride;
  const DWORD flagBytes = unitsPerRow / 2;
  const DWORD rowMaxDemand = unitsPerRow * kPixelBytesPerUnit;
  const BYTE* const pixelEnd = pixels + pixelSize;
  const MagUnitRows run{flags, pixelEnd, dest, rows, unitsPerRow, stride};
  for (DWORD y = 0; y < rows; ++y, flags += flagBytes) {
    if (fast) {
      const DWORD done = fast(run, y, &pixels);
      y += done;
      flags += static_cast<size_t>(done) * flagBytes;
      if (y == rows) break;
    }
    const ptrdiff_t position = static_cast<ptrdiff_t>(y) * stride;
    const DWORD left = static_cast<DWORD>(pixelEnd - pixels);
    if (y >= kMagRowsWithCopyChecks && left >= rowMaxDemand) {
      DecodeRow<kUnitBytes>(flags, flagBytes, dest + position, pixels, loadOffsets);
      continue;
    }
    if (left < rowMaxDemand && MagRowPixelDemand(flags, flagBytes) > left)
      return Fail(error, ImageError::kTruncated);
    if (!DecodeRowChecked<kUnitBytes>(flags, flagBytes, dest + position, position, pixels, offsets))
      return Fail(error, ImageError::kBadHeader);
  }
  return 1;
}

}  // namespace

const char* MagUnitPathName(MagUnitPath path) {
  switch (path) {
    case MagUnitPath::kScalar: return "scalar";
    case MagUnitPath::kAvx2: return "avx2";
    case MagUnitPath::kAvx512: return "avx512";
  }
  return "?";
}

bool MagUnitPathAvailable(MagUnitPath path) {
  __builtin_cpu_init();  // may run before the constructors that would do it
  switch (path) {
    case MagUnitPath::kScalar: return true;
    case MagUnitPath::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
    case MagUnitPath::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
             __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
  }
  return false;
}

// The row loops inlined here are sensitive to where they fall against the
// processor's 64-byte fetch blocks (the plain 256-colour path moved by 10-20%
// with unrelated changes elsewhere in the library): a fixed alignment keeps
// their speed from depending on what is linked before them.
__attribute__((aligned(64)))
int DecodeMagUnits(MagUnitPath path, bool colors256, const BYTE* flags, const BYTE* pixels,
                   DWORD pixelSize, BYTE* dest, DWORD rows, DWORD unitsPerRow, LONG stride,
                   ImageError* error) {
  if (!MagUnitPathAvailable(path)) return Fail(error, ImageError::kUnsupported);
  const LONG unitBytes = colors256 ? kUnitBytes256 : kUnitBytes16;
  // The vector decoders need rows without a gap and a whole step per row;
  // other pictures (only very narrow ones) take the plain decoder.
  MagRowsDecoder fast = nullptr;
  if (stride == static_cast<LONG>(unitsPerRow) * unitBytes) {
    if (path == MagUnitPath::kAvx512 && unitsPerRow >= kMagAvx512StepUnits)
      fast = colors256 ? DecodeMagRows256Avx512 : DecodeMagRows16Avx512;
    if (path == MagUnitPath::kAvx2 && unitsPerRow >= kMagAvx2StepUnits)
      fast = colors256 ? DecodeMagRows256Avx2 : DecodeMagRows16Avx2;
  }
  return colors256 ? DecodeUnits<kUnitBytes256>(flags, pixels, pixelSize, dest, rows, unitsPerRow, stride,
                                                 fast, error)
                   : DecodeUnits<kUnitBytes16>(flags, pixels, pixelSize, dest, rows, unitsPerRow, stride,
                                                fast, error);
}

int ExpandMagFlagsWith(MagUnitPath path, const BYTE* flagB, DWORD flagBSize, const BYTE* flagA,
                       DWORD flagASize, BYTE* dest, DWORD rows, DWORD unitsPerRow, ImageError* error) {
  if (!MagUnitPathAvailable(path)) return Fail(error, ImageError::kUnsupported);
  const DWORD rowBytes = unitsPerRow / 2;
  const DWORD n = rows * rowBytes;
  if (flagASize < (n + 7) / 8) return Fail(error, ImageError::kTruncated);
  const BYTE* const flagBEnd = flagB + flagBSize;
  // The AVX-512 path expands whole steps of flag bytes first, as far as
  // flag B lasts, and combines them with the row above; the rest is done
  // below.
  DWORD done = 0;
  if (path == MagUnitPath::kAvx512) done = ExpandMagFlagsAvx512(flagA, &flagB, flagBEnd, dest, n, rowBytes);
  // While 8 flag B bytes remain, a whole flag A byte is spread in three
  // shift steps (kSpreads); the rest bit by bit.
  for (DWORD i = done; i < n; i += 8) {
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
    if (!SpreadFlagABits(bits, count, flagB, flagBEnd, out)) return Fail(error, ImageError::kTruncated);
  }
  // Each row combined with the row above: 8 bytes at a time where the rows
  // are that far apart.
  DWORD j = std::max(rowBytes, done);
  if (rowBytes >= 8) {
    for (; j + 8 <= n; j += 8) {
      uint64_t v, above;
      std::memcpy(&v, dest + j, 8);
      std::memcpy(&above, dest + j - rowBytes, 8);
      v ^= above;
      std::memcpy(dest + j, &v, 8);
    }
  }
  CombineWithRowsAbove(dest, j, n, rowBytes);
  return 1;
}

namespace {

// The fastest path of this processor, found once.
MagUnitPath BestMagUnitPath() {
  static const MagUnitPath best = MagUnitPathAvailable(MagUnitPath::kAvx512) ? MagUnitPath::kAvx512
                                  : MagUnitPathAvailable(MagUnitPath::kAvx2) ? MagUnitPath::kAvx2
                                                                             : MagUnitPath::kScalar;
  return best;
}

}  // namespace

int ExpandMagFlags(const BYTE* flagB, DWORD flagBSize, const BYTE* flagA, DWORD flagASize,
                   BYTE* dest, DWORD rows, DWORD unitsPerRow, ImageError* error) {
  return ExpandMagFlagsWith(BestMagUnitPath(), flagB, flagBSize, flagA, flagASize, dest, rows, unitsPerRow,
                            error);
}

int DecodeMag16(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                DWORD unitsPerRow, LONG stride, ImageError* error) {
  return DecodeMagUnits(BestMagUnitPath(), false, flags, pixels, pixelSize, dest, rows, unitsPerRow,
                        stride, error);
}

int DecodeMag256(const BYTE* flags, const BYTE* pixels, DWORD pixelSize, BYTE* dest, DWORD rows,
                 DWORD unitsPerRow, LONG stride, ImageError* error) {
  return DecodeMagUnits(BestMagUnitPath(), true, flags, pixels, pixelSize, dest, rows, unitsPerRow,
                        stride, error);
}

// ---- The file ---------------------------------------------------------------

namespace {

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
// is there suffices is decided while decoding. A probe (wholeFile false) has
// the file's start only: the offsets of the flags and the pixel data are not
// checked against it.
int PlanMag(const MagHeader& h, uint64_t fileLength, bool wholeFile, MagPlan* plan,
            ImageError* error) {
  plan->colors256 = (h.screenMode & kScreenMode256) != 0;
  plan->lines200 = (h.screenMode & kScreenMode200Line) != 0;
  DWORD imageRows;
  if (!MagImageSize(h, &plan->width, &imageRows, error)) return 0;
  plan->height = plan->lines200 ? imageRows / 2 : imageRows;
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
  if (!wholeFile) return 1;
  if (a + plan->flagABytes > fileLength || b > fileLength || p > fileLength)
    return Fail(error, ImageError::kTruncated);
  plan->flagAOffset = static_cast<DWORD>(a);
  plan->flagBOffset = static_cast<DWORD>(b);
  plan->flagBBytes = static_cast<DWORD>(std::min<uint64_t>(h.bFlgSize, fileLength - b));
  plan->pixelOffset = static_cast<DWORD>(p);
  plan->pixelBytes = static_cast<DWORD>(std::min<uint64_t>(h.pixelSize, fileLength - p));
  return 1;
}

}  // namespace

int ScanMagHeader(const BYTE* data, size_t size, BYTE header[32], char* idText, char* comment,
                  int commentMax, ImageError* error) {
  if (size < static_cast<size_t>(kMagSignatureBytes) ||
      std::memcmp(data, kMagSignature, kMagSignatureBytes) != 0)
    return Fail(error, ImageError::kNotMag);
  if (idText) {
    std::memset(idText, ' ', kMagIdBytes);
    idText[kMagIdBytes] = 0;
    for (size_t i = 0; i < size && i < static_cast<size_t>(kMagIdBytes) && data[i] != kCommentEnd; ++i)
      idText[i] = static_cast<char>(data[i]);
  }
  const size_t scanned = std::min<size_t>(size, kMaxHeaderOffset + 1);
  const void* start = std::memchr(data, kHeaderStart, scanned);
  // With the signature whole, a file that ends before its header is a MAG
  // file cut short.
  if (!start) return Fail(error, size > kMaxHeaderOffset ? ImageError::kBadHeader : ImageError::kTruncated);
  const size_t offset = static_cast<size_t>(static_cast<const BYTE*>(start) - data);
  if (comment) {
    // From the end of the identification text to a 0x1A or the header.
    int n = 0;
    for (size_t i = kMagIdBytes; i < offset && n < commentMax && data[i] != kCommentEnd; ++i)
      comment[n++] = static_cast<char>(data[i]);
    comment[n] = 0;
  }
  if (size - offset < static_cast<size_t>(kMagHeaderBytes)) return Fail(error, ImageError::kTruncated);
  std::memcpy(header, data + offset, kMagHeaderBytes);
  return static_cast<int>(offset);
}

int DecodeMagBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error) {
  std::memset(facts, 0, sizeof *facts);
  KovaImage& k = facts->image;
  BYTE raw[kMagHeaderBytes];
  char idText[kMagIdBytes + 1];
  int offset = ScanMagHeader(data, size, raw, idText, k.comment, sizeof k.comment - 1, error);
  if (!offset) return 0;
  MagHeader h;
  ParseMagHeader(raw, offset, &h);
  MagPlan plan;
  if (!PlanMag(h, size, target.rows != nullptr, &plan, error)) return 0;

  const DWORD rows = plan.lines200 ? 2 * plan.height : plan.height;
  k.width = static_cast<int32_t>(plan.width);
  k.height = static_cast<int32_t>(rows);
  k.colors = static_cast<int32_t>(plan.colorCount);
  for (DWORD i = 0; i < plan.colorCount; ++i) {
    const BYTE* grb = data + h.paletteOffset + kPaletteEntryBytes * i;
    k.palette[i][0] = grb[1];
    k.palette[i][1] = grb[0];
    k.palette[i][2] = grb[2];
  }
  k.format = KOVA_FORMAT_MAG;
  // The user name field, without the blanks that pad it.
  int nameEnd = kMagIdBytes;
  while (nameEnd > kMagUserNameStart && static_cast<BYTE>(idText[nameEnd - 1]) <= ' ') --nameEnd;
  std::memcpy(k.author, idText + kMagUserNameStart, static_cast<size_t>(nameEnd - kMagUserNameStart));
  k.display_left = h.displayLeft;
  k.display_top = h.displayTop;
  k.line200 = plan.lines200;
  k.machine_code = h.machineCode;
  k.machine_flag = h.machineFlag;
  k.screen_mode = h.screenMode;
  facts->paletteEntries = static_cast<int>(plan.colorCount);
  // Each flag byte takes at most one byte of flag B, each unit 2 bytes of
  // pixel data: nothing past the furthest end of the three is read. Blocks
  // further out than a picture of this size can fill get no bound.
  const uint64_t paletteEnd = h.paletteOffset + uint64_t{kPaletteEntryBytes} * plan.colorCount;
  const uint64_t pixelMost = uint64_t{plan.flagTotal} * 2 * kPixelBytesPerUnit;
  const uint64_t end = std::max({paletteEnd, FileOffset(h.aFlgOff, h) + plan.flagABytes,
                                 FileOffset(h.bFlgOff, h) + std::min<uint64_t>(h.bFlgSize, plan.flagTotal),
                                 FileOffset(h.pixelOff, h) + std::min<uint64_t>(h.pixelSize, pixelMost)});
  facts->fileBound = end <= paletteEnd + plan.flagABytes + plan.flagTotal + pixelMost ? end : 0;
  DWORD columnsLeft, columns;
  MagRectangleColumns(h, &columnsLeft, &columns);
  if (columns != plan.width) {
    facts->pictureLeft = static_cast<int32_t>(columnsLeft);
    facts->pictureWidth = static_cast<int32_t>(columns);
  }
  if (!target.rows) return 1;

  // Flag A, flag B and the pixel data are read where they lie.
  std::unique_ptr<BYTE[]> flags(new (std::nothrow) BYTE[plan.flagTotal]);
  if (!flags) return Fail(error, ImageError::kOutOfMemory);
  if (!ExpandMagFlags(data + plan.flagBOffset, plan.flagBBytes, data + plan.flagAOffset,
                      plan.flagABytes, flags.get(), plan.height, plan.unitsPerRow, error))
    return 0;
  ptrdiff_t stride = 0;
  BYTE* out = target.rows(target.context, *facts, &stride);
  if (!out) return Fail(error, ImageError::kOutOfMemory);
  const BYTE* pixels = data + plan.pixelOffset;
  const LONG rowStride = static_cast<LONG>(stride);
  int ok = plan.colors256 ? DecodeMag256(flags.get(), pixels, plan.pixelBytes, out, plan.height,
                                         plan.unitsPerRow, rowStride, error)
                          : DecodeMag16(flags.get(), pixels, plan.pixelBytes, out, plan.height,
                                        plan.unitsPerRow, rowStride, error);
  if (ok && plan.lines200) DoubleRows(out, plan.height, rowStride);
  return ok;
}

int MagImageSize(const MagHeader& h, DWORD* width, DWORD* height, ImageError* error) {
  if (h.displayRight < h.displayLeft || h.displayBottom < h.displayTop)
    return Fail(error, ImageError::kBadHeader);
  const DWORD align = h.screenMode & kScreenMode256 ? kSpanAlign256 : kSpanAlign16;
  const DWORD span = (h.displayRight & ~(align - 1)) + align - (h.displayLeft & ~(align - 1));
  const DWORD rows = static_cast<DWORD>(h.displayBottom - h.displayTop) + 1;
  if (span < kMinSide || rows < kMinSide) return Fail(error, ImageError::kBadHeader);
  const uint64_t imageRows = h.screenMode & kScreenMode200Line ? 2 * uint64_t{rows} : rows;
  if (span > static_cast<DWORD>(kMaxImageWidth) || span * imageRows > kMaxImagePixels) return Fail(error, ImageError::kTooLarge);
  *width = span;
  *height = static_cast<DWORD>(imageRows);
  return 1;
}

void MagRectangleColumns(const MagHeader& h, DWORD* left, DWORD* width) {
  const DWORD align = h.screenMode & kScreenMode256 ? kSpanAlign256 : kSpanAlign16;
  *left = h.displayLeft & (align - 1);
  *width = static_cast<DWORD>(h.displayRight - h.displayLeft) + 1;
}

void KeepMagRectangle(PictureFacts* facts, BYTE* pixels) {
  KovaImage& k = facts->image;
  if (facts->pictureWidth <= 0 || facts->pictureWidth >= k.width) return;
  const size_t from = static_cast<size_t>(k.width), to = static_cast<size_t>(facts->pictureWidth);
  for (size_t y = 0; pixels && y < static_cast<size_t>(k.height); ++y)
    std::memmove(pixels + y * to, pixels + y * from + facts->pictureLeft, to);
  k.width = facts->pictureWidth;
  facts->pictureLeft = facts->pictureWidth = 0;
}

void DoubleRows(BYTE* bits, DWORD rows, LONG stride) {
  for (DWORD i = rows; i-- > 0;) {
    const BYTE* row = bits + static_cast<ptrdiff_t>(i) * stride;
    std::memcpy(bits + static_cast<ptrdiff_t>(2 * i + 1) * stride, row, static_cast<size_t>(stride));
    if (i > 0) std::memcpy(bits + static_cast<ptrdiff_t>(2 * i) * stride, row, static_cast<size_t>(stride));
  }
}
