// MAG units 8 at a time with AVX2, one unit a 32-bit lane. A step takes the
// units x ... x + 7 of a row, in the same order as the AVX-512 decoder:
//
//   1. its 4 flag bytes spread to one flag a lane;
//   2. new units (flag 0): the next 16 bytes of pixel data spread to one
//      unit a lane (16 colours: 4 one-byte pixels), then moved to the lanes
//      of the new units by one permute from a table of lane numbers
//      (AVX2 has no expand); the pixel pointer moves on by their count;
//   3. copies from the row above (flag 4): one load of the row above; the
//      other copies from rows above: one gather, only when the step has them;
//   4. copies from 1, 2 or 4 units to the left: sources in the previous step
//      come from its units by one permute; sources in this step by three
//      rounds of pointer jumping (8 lanes) and one permute;
//   5. a store, masked to the row for its last step.
//
// The first rows check every copy source against the picture's start before
// anything is read; a row that fails is left to the plain decoder.
#include <immintrin.h>

#include <array>
#include <cstring>

#include "mag_decoder.h"
#include "mag_units.h"

#define KOVA_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace {

constexpr int kStep = static_cast<int>(kMagAvx2StepUnits);
constexpr int kPixelBlock = 16;  // pixel bytes read per step: 2 for each of 8 units

// For each set of new lanes (bit k: lane k), lane k's rank among them, in
// nibble k: the permute that puts the j-th new unit into its lane.
constexpr std::array<uint32_t, 256> MakeExpandLanes() {
  std::array<uint32_t, 256> lanes{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned rank = 0;
    for (unsigned k = 0; k < 8; ++k)
      if (m & (1u << k)) lanes[m] |= (rank++) << (4 * k);
  }
  return lanes;
}
constexpr auto kExpandLanes = MakeExpandLanes();

// 16 bytes of pixel data as 8 units, one a lane: 16 colours AB CD -> 0A 0B 0C 0D.
template <int kUnitBytes>
KOVA_AVX2 inline __m256i SpreadUnits(__m128i raw) {
  if constexpr (kUnitBytes == 4) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(raw, 4), nibble);
    const __m128i low = _mm_and_si128(raw, nibble);
    return _mm256_set_m128i(_mm_unpackhi_epi8(high, low), _mm_unpacklo_epi8(high, low));
  } else {
    return _mm256_cvtepu16_epi32(raw);
  }
}

// 8 units from memory, one a lane.
template <int kUnitBytes>
KOVA_AVX2 inline __m256i LoadUnits(const BYTE* at) {
  if constexpr (kUnitBytes == 4) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  } else {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
  }
}

// Stores the first `count` (even) units of the lanes.
template <int kUnitBytes>
KOVA_AVX2 inline void StoreUnits(BYTE* at, __m256i units, DWORD count) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  if constexpr (kUnitBytes == 4) {
    if (count >= static_cast<DWORD>(kStep)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), units);
    } else {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(at),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), lane), units);
    }
  } else {
    const __m256i low16 = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                           0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i words =
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_shuffle_epi8(units, low16), 0x08));
    if (count >= static_cast<DWORD>(kStep)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), words);
    } else {  // an even count of 2-byte units: whole 32-bit words
      _mm_maskstore_epi32(reinterpret_cast<int*>(at),
                          _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(count / 2)), _mm256_castsi256_si128(lane)),
                          words);
    }
  }
}

template <int kUnitBytes>
KOVA_AVX2 DWORD DecodeRows(const MagUnitRows& r, DWORD first, const BYTE** pixels) {
  const DWORD units = r.unitsPerRow;
  const ptrdiff_t rowDemand = 2 * static_cast<ptrdiff_t>(units);
  alignas(32) int32_t offsets[16], distances[8];
  for (int p = 0; p < 16; ++p) offsets[p] = kCopyPositions[p].dy * r.stride + kCopyPositions[p].dx * kUnitBytes;
  for (int p = 0; p < 8; ++p) distances[p] = kCopyPositions[p].dy == 0 ? -kCopyPositions[p].dx : 0;
  const __m256i offsetLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
  const __m256i offsetHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets + 8));
  const __m256i distanceOf = _mm256_load_si256(reinterpret_cast<const __m256i*>(distances));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneBytes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(kUnitBytes));
  const __m256i nibbleShift = _mm256_setr_epi32(4, 0, 4, 0, 4, 0, 4, 0);
  const __m256i rankShift = _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
  const __m256i zero = _mm256_setzero_si256(), four = _mm256_set1_epi32(4), seven = _mm256_set1_epi32(7);
  const BYTE* p = *pixels;
  __m256i prev = zero;
  DWORD y = first;
  for (; y < r.rows; ++y) {
    const BYTE* const flags = r.flags + static_cast<size_t>(y) * (units / 2);
    const ptrdiff_t pixelsLeft = r.pixelEnd - p;
    if (pixelsLeft < rowDemand && MagRowPixelDemand(flags, units / 2) > pixelsLeft) break;
    const bool checked = y < kMagRowsWithCopyChecks;
    BYTE* const row = r.dest + static_cast<ptrdiff_t>(y) * r.stride;
    const BYTE* q = p;
    // The 8 units before the row: the last step's, when it was a whole one.
    if (y == 0) {
      prev = zero;
    } else if (units % kStep != 0 || y == first) {
      prev = LoadUnits<kUnitBytes>(row - kStep * kUnitBytes);
    }
    bool refused = false;
    for (DWORD x = 0; x < units; x += kStep) {
      const DWORD left = units - x;
      uint32_t pairs = 0;
      if (left >= static_cast<DWORD>(kStep)) {
        std::memcpy(&pairs, flags + x / 2, 4);
      } else {
        for (DWORD i = 0; i < left / 2; ++i) pairs |= static_cast<uint32_t>(flags[x / 2 + i]) << (8 * i);
      }
      const __m128i pairBytes = _mm_cvtsi32_si128(static_cast<int>(pairs));
      const __m256i flag = _mm256_and_si256(
          _mm256_srlv_epi32(_mm256_cvtepu8_epi32(_mm_unpacklo_epi8(pairBytes, pairBytes)), nibbleShift),
          _mm256_set1_epi32(15));
      const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(left)), lane);
      const __m256i isNew = _mm256_and_si256(valid, _mm256_cmpeq_epi32(flag, zero));
      const __m256i isUp = _mm256_and_si256(valid, _mm256_cmpeq_epi32(flag, four));
      const __m256i isFar = _mm256_and_si256(valid, _mm256_cmpgt_epi32(flag, four));
      const __m256i isLeft = _mm256_andnot_si256(_mm256_or_si256(isNew, _mm256_or_si256(isUp, isFar)), valid);
      BYTE* const out = row + static_cast<ptrdiff_t>(x) * kUnitBytes;
      const __m256i offset = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(offsetLow, flag),
                                                _mm256_permutevar8x32_epi32(offsetHigh, flag),
                                                _mm256_cmpgt_epi32(flag, seven));
      const __m256i source = _mm256_add_epi32(laneBytes, offset);
      if (checked) {
        const __m256i position = _mm256_add_epi32(
            source, _mm256_set1_epi32(static_cast<int>(y * r.stride + x * kUnitBytes)));
        if (!_mm256_testz_si256(_mm256_andnot_si256(isNew, valid), _mm256_cmpgt_epi32(zero, position))) {
          refused = true;
          break;
        }
      }
      const unsigned newLanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(isNew)));
      alignas(16) BYTE tail[kPixelBlock] = {};
      const BYTE* in = q;
      if (r.pixelEnd - q < kPixelBlock) {  // the end of the pixel data
        std::memcpy(tail, q, static_cast<size_t>(r.pixelEnd - q));
        in = tail;
      }
      const __m256i rank = _mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(kExpandLanes[newLanes])), rankShift);
      __m256i value = _mm256_permutevar8x32_epi32(
          SpreadUnits<kUnitBytes>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))), rank);
      q += 2 * _mm_popcnt_u32(newLanes);
      if (y) value = _mm256_blendv_epi8(value, LoadUnits<kUnitBytes>(out - r.stride), isUp);
      if (!_mm256_testz_si256(isFar, isFar))
        value = _mm256_mask_i32gather_epi32(value, reinterpret_cast<const int*>(out), source, isFar, 1);
      const __m256i distance = _mm256_and_si256(isLeft, _mm256_permutevar8x32_epi32(distanceOf, flag));
      const __m256i target = _mm256_sub_epi32(lane, distance);
      const __m256i fromPrev = _mm256_cmpgt_epi32(distance, lane);  // source before this step
      value = _mm256_blendv_epi8(value, _mm256_permutevar8x32_epi32(prev, target), fromPrev);
      __m256i link = _mm256_blendv_epi8(lane, target, _mm256_andnot_si256(fromPrev, isLeft));
      for (int round = 0; round < 3; ++round) link = _mm256_permutevar8x32_epi32(link, link);
      value = _mm256_permutevar8x32_epi32(value, link);
      StoreUnits<kUnitBytes>(out, value, left);
      prev = value;
    }
    if (refused) break;
    p = q;
  }
  *pixels = p;
  return y - first;
}

}  // namespace

DWORD DecodeMagRows16Avx2(const MagUnitRows& rows, DWORD first, const BYTE** pixels) {
  return DecodeRows<4>(rows, first, pixels);
}

DWORD DecodeMagRows256Avx2(const MagUnitRows& rows, DWORD first, const BYTE** pixels) {
  return DecodeRows<2>(rows, first, pixels);
}
