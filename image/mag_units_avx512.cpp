// MAG units 16 at a time with AVX-512 (F, BW, VL, VBMI, VBMI2), one unit a
// 32-bit lane. A step takes the units x ... x + 15 of a row:
//
//   1. its 8 flag bytes spread to one flag a lane (left unit: high nibble);
//   2. new units (flag 0): the next pixel-data words expanded into their
//      lanes, the pixel pointer moved on by their count; in 16 colours each
//      word spread to 4 one-byte pixels by one multishift;
//   3. copies from the unit above (flag 4): one load of the row above;
//      the other copies from rows above (flags 5..15): a gather of 8 lanes
//      for each half of the step that has such flags (on AMD Zen 4 two
//      8-lane gathers, or one, cost less than one of 16 lanes);
//   4. copies from 1, 2 or 4 units to the left (flags 1..3): in the lane
//      space [previous 16 units | this step] each such lane points at its
//      source; four rounds of pointer jumping (16 lanes, every jump at least
//      one lane) make every pointer reach a lane that holds a value, and one
//      permute fetches it;
//   5. one store, masked to the row for a short last step.
//
// Copy sources of rows above lie in rows already stored because a row holds
// at least 16 units. In the first rows every copy source is checked against
// the picture's start before anything is read; a row that fails is left to
// the plain decoder, which refuses the picture.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "mag_decoder.h"
#include "mag_units.h"

// GCC 12 warns about the undefined-value idiom inside its own AVX-512
// intrinsics (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define KOVA_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

namespace {

constexpr int kStep = static_cast<int>(kMagAvx512StepUnits);

// 16 colours: the word 0xCDAB of a unit's pixel data (bytes AB CD) becomes
// the bytes 0A 0B 0C 0D. multishift picks 8 bits from a bit offset of the
// lane's 64-bit word for each byte; the AND keeps the nibble.
KOVA_AVX512 inline __m512i SpreadNibbles(__m512i words) {
  const __m512i at = _mm512_set1_epi64(0x282C2024080C0004LL);  // bytes 4 0 12 8, then +32
  return _mm512_and_si512(_mm512_multishift_epi64_epi8(at, words), _mm512_set1_epi8(0x0F));
}

// 16 units from memory, one a lane. Whole loads and stores where the row
// allows: a load can then take its bytes straight from a store still in
// flight, which masked stores do not allow.
template <int kUnitBytes>
KOVA_AVX512 inline __m512i LoadUnits(const BYTE* at) {
  if constexpr (kUnitBytes == 4) {
    return _mm512_loadu_si512(at);
  } else {
    return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
  }
}

template <int kUnitBytes>
KOVA_AVX512 inline void StoreUnits(BYTE* at, __mmask16 mask, __m512i units) {
  if constexpr (kUnitBytes == 4) {
    if (mask == 0xFFFF) {
      _mm512_storeu_si512(at, units);
    } else {
      _mm512_mask_storeu_epi32(at, mask, units);
    }
  } else {
    const __m256i words = _mm512_cvtepi32_epi16(units);
    if (mask == 0xFFFF) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), words);
    } else {
      _mm256_mask_storeu_epi16(at, mask, words);
    }
  }
}

template <int kUnitBytes>
KOVA_AVX512 DWORD DecodeRows(const MagUnitRows& r, DWORD first, const BYTE** pixels) {
  const DWORD units = r.unitsPerRow;
  const ptrdiff_t rowDemand = 2 * static_cast<ptrdiff_t>(units);
  alignas(64) int32_t offsets[16], distances[16];
  for (int p = 0; p < 16; ++p) {
    offsets[p] = kCopyPositions[p].dy * r.stride + kCopyPositions[p].dx * kUnitBytes;
    distances[p] = kCopyPositions[p].dy == 0 ? -kCopyPositions[p].dx : 0;
  }
  const __m512i offsetOf = _mm512_load_si512(offsets);
  const __m512i distanceOf = _mm512_load_si512(distances);
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i laneBytes = _mm512_mullo_epi32(lane, _mm512_set1_epi32(kUnitBytes));
  const __m512i ownLink = _mm512_add_epi32(lane, _mm512_set1_epi32(kStep));  // this step's lanes
  const __m512i nibbleShift = _mm512_setr_epi32(4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0);
  const __m512i zero = _mm512_setzero_si512(), four = _mm512_set1_epi32(4);
  const BYTE* p = *pixels;
  __m512i prev = zero;
  DWORD y = first;
  for (; y < r.rows; ++y) {
    const BYTE* const flags = r.flags + static_cast<size_t>(y) * (units / 2);
    const ptrdiff_t pixelsLeft = r.pixelEnd - p;
    if (pixelsLeft < rowDemand && MagRowPixelDemand(flags, units / 2) > pixelsLeft) break;
    const bool checked = y < kMagRowsWithCopyChecks;
    BYTE* const row = r.dest + static_cast<ptrdiff_t>(y) * r.stride;
    const BYTE* q = p;
    // The 16 units before the row: the last step's, when it was a whole one.
    if (y == 0) {
      prev = zero;
    } else if (units % kStep != 0 || y == first) {
      prev = LoadUnits<kUnitBytes>(row - kStep * kUnitBytes);
    }
    bool refused = false;
    for (DWORD x = 0; x < units; x += kStep) {
      const DWORD left = std::min<DWORD>(units - x, kStep);  // bzhi reads only 8 bits of its count
      const __mmask16 valid = static_cast<__mmask16>(_bzhi_u32(0xFFFF, left));
      const __m128i pairs = _mm_maskz_loadu_epi8(static_cast<__mmask16>(_bzhi_u32(0xFF, left / 2)), flags + x / 2);
      const __m512i flag = _mm512_and_si512(
          _mm512_srlv_epi32(_mm512_cvtepu8_epi32(_mm_unpacklo_epi8(pairs, pairs)), nibbleShift),
          _mm512_set1_epi32(15));
      const __mmask16 isNew = _mm512_mask_cmpeq_epi32_mask(valid, flag, zero);
      const __mmask16 isUp = _mm512_mask_cmpeq_epi32_mask(valid, flag, four);
      const __mmask16 isFar = _mm512_mask_cmpgt_epi32_mask(valid, flag, four);
      const __mmask16 isLeft = valid & ~(isNew | isUp | isFar);
      BYTE* const out = row + static_cast<ptrdiff_t>(x) * kUnitBytes;
      const __m512i source = _mm512_add_epi32(laneBytes, _mm512_permutexvar_epi32(flag, offsetOf));
      if (checked) {
        const __m512i position = _mm512_add_epi32(
            source, _mm512_set1_epi32(static_cast<int>(y * r.stride + x * kUnitBytes)));
        if (_mm512_mask_cmplt_epi32_mask(valid & ~isNew, position, zero)) {
          refused = true;
          break;
        }
      }
      const unsigned count = static_cast<unsigned>(_mm_popcnt_u32(isNew));
      const __m256i words = _mm256_maskz_expand_epi16(
          isNew, _mm256_maskz_loadu_epi16(static_cast<__mmask16>(_bzhi_u32(0xFFFF, count)), q));
      q += 2 * count;
      __m512i value = _mm512_cvtepu16_epi32(words);
      if constexpr (kUnitBytes == 4) value = SpreadNibbles(value);
      if (y) value = _mm512_mask_mov_epi32(value, isUp, LoadUnits<kUnitBytes>(out - r.stride));
      if (isFar) {
        __m256i low = _mm512_castsi512_si256(value), high = _mm512_extracti64x4_epi64(value, 1);
        if (isFar & 0xFF)
          low = _mm256_mmask_i32gather_epi32(low, static_cast<__mmask8>(isFar), _mm512_castsi512_si256(source), out, 1);
        if (isFar >> 8)
          high = _mm256_mmask_i32gather_epi32(high, static_cast<__mmask8>(isFar >> 8),
                                              _mm512_extracti64x4_epi64(source, 1), out, 1);
        value = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
      }
      __m512i link = _mm512_mask_sub_epi32(ownLink, isLeft, ownLink, _mm512_permutexvar_epi32(flag, distanceOf));
      for (int round = 0; round < 4; ++round) link = _mm512_permutex2var_epi32(lane, link, link);
      value = _mm512_permutex2var_epi32(prev, link, value);
      StoreUnits<kUnitBytes>(out, valid, value);
      prev = value;
    }
    if (refused) break;
    p = q;
  }
  *pixels = p;
  return y - first;
}

}  // namespace

DWORD DecodeMagRows16Avx512(const MagUnitRows& rows, DWORD first, const BYTE** pixels) {
  return DecodeRows<4>(rows, first, pixels);
}

DWORD DecodeMagRows256Avx512(const MagUnitRows& rows, DWORD first, const BYTE** pixels) {
  return DecodeRows<2>(rows, first, pixels);
}

// ---- Flag expansion, 64 flag bytes a step ----------------------------------
// The step's 8 flag A bytes are its 64-bit mask (bit order turned round: flag
// A holds the first flag byte in a byte's most significant bit); the next
// popcount bytes of flag B are expanded into the set lanes; then the row
// above, already final, is XORed in: loaded where a row holds at least one
// step, else taken from the step before and from the step's own rows.

namespace {

// Turns the bits of every byte round: bit 7 becomes bit 0.
inline uint64_t ReverseBitsOfBytes(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
  x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
}

KOVA_AVX512 DWORD ExpandFlags(const BYTE* flagA, const BYTE** flagB, const BYTE* flagBEnd, BYTE* dest, DWORD n,
                              DWORD rowBytes) {
  constexpr DWORD kStepBytes = kMagAvx512FlagStep;
  const BYTE* b = *flagB;
  const __m512i byteLane = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44,
                                           43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24,
                                           23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                           1, 0);
  __m512i last = _mm512_setzero_si512();  // the step before, final (short rows)
  DWORD i = 0;
  for (; i + kStepBytes <= n; i += kStepBytes) {
    uint64_t bits;
    std::memcpy(&bits, flagA + i / 8, sizeof bits);
    bits = ReverseBitsOfBytes(bits);
    const unsigned count = static_cast<unsigned>(_mm_popcnt_u64(bits));
    if (count > static_cast<size_t>(flagBEnd - b)) break;  // flag B ends: the plain code says so
    __m512i v = _mm512_maskz_expand_epi8(bits, _mm512_maskz_loadu_epi8(_bzhi_u64(~0ULL, count), b));
    b += count;
    if (rowBytes < kStepBytes) {
      // Rows shorter than a step: the step's first rowBytes bytes take the
      // bytes a row above them from the step before; then each byte takes
      // those rows above it that lie in the step, in doubling strides.
      const __m512i fromLast = _mm512_add_epi8(byteLane, _mm512_set1_epi8(static_cast<char>(kStepBytes - rowBytes)));
      v = _mm512_xor_si512(v, _mm512_maskz_permutexvar_epi8(_bzhi_u64(~0ULL, rowBytes), fromLast, last));
      for (DWORD up = rowBytes; up < kStepBytes; up *= 2) {
        const __m512i fromUp = _mm512_sub_epi8(byteLane, _mm512_set1_epi8(static_cast<char>(up)));
        v = _mm512_xor_si512(v, _mm512_maskz_permutexvar_epi8(~_bzhi_u64(~0ULL, up), fromUp, v));
      }
      last = v;
    } else if (i >= rowBytes) {
      v = _mm512_xor_si512(v, _mm512_loadu_si512(dest + i - rowBytes));
    } else if (i + kStepBytes > rowBytes) {  // the step where the second row begins
      const unsigned second = i + kStepBytes - rowBytes;  // its lanes in the second row
      const __m512i firstRow = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ULL, second), dest);
      v = _mm512_xor_si512(v, _mm512_maskz_expand_epi8(~_bzhi_u64(~0ULL, kStepBytes - second), firstRow));
    }
    _mm512_storeu_si512(dest + i, v);
  }
  *flagB = b;
  return i;
}

}  // namespace

DWORD ExpandMagFlagsAvx512(const BYTE* flagA, const BYTE** flagB, const BYTE* flagBEnd, BYTE* dest, DWORD n,
                           DWORD rowBytes) {
  return ExpandFlags(flagA, flagB, flagBEnd, dest, n, rowBytes);
}
