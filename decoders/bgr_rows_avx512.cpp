// 64 indexed pixels a step into 192 bytes of blue, green, red. Each channel
// is looked up in its 256-byte plane by two two-table byte permutes (128
// entries each, by bits 0-6) and a blend on bit 7. The three 64-byte output
// blocks are then gathered from the channels: output byte k of block j is
// byte (64j + k) / 3 of channel (64j + k) % 3, blue and green by one
// two-table permute, red merged in by a masked permute.
#include <immintrin.h>

#include <array>

#include "bgr_rows.h"

#define KOVA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

constexpr int kStep = 64;

struct Interleave {
  std::array<std::array<uint8_t, kStep>, 3> blueGreen;  // lane: pixel (blue) or 64 + pixel (green)
  std::array<std::array<uint8_t, kStep>, 3> red;        // lane: pixel
  std::array<uint64_t, 3> redLanes;
};

constexpr Interleave MakeInterleave() {
  Interleave t{};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < kStep; ++k) {
      const int byte = kStep * j + k, pixel = byte / 3, channel = byte % 3;
      t.blueGreen[j][k] = static_cast<uint8_t>(channel == 1 ? kStep + pixel : pixel);
      t.red[j][k] = static_cast<uint8_t>(pixel);
      if (channel == 2) t.redLanes[j] |= uint64_t{1} << k;
    }
  return t;
}
constexpr Interleave kInterleave = MakeInterleave();

KOVA_AVX512 inline __m512i LookUp(const __m512i plane[4], __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(plane[0], index, plane[1]);
  const __m512i high = _mm512_permutex2var_epi8(plane[2], index, plane[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

KOVA_AVX512 int32_t Convert(const BgrTable& table, const BYTE* in, int32_t width, char* out) {
  __m512i planes[3][4];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) planes[c][q] = _mm512_load_si512(table.planes[c] + kStep * q);
  __m512i blueGreen[3], red[3];
  for (int j = 0; j < 3; ++j) {
    blueGreen[j] = _mm512_loadu_si512(kInterleave.blueGreen[j].data());
    red[j] = _mm512_loadu_si512(kInterleave.red[j].data());
  }
  int32_t x = 0;
  for (; x + kStep <= width; x += kStep, out += 3 * kStep) {
    const __m512i index = _mm512_loadu_si512(in + x);
    const __m512i b = LookUp(planes[0], index), g = LookUp(planes[1], index), r = LookUp(planes[2], index);
    for (int j = 0; j < 3; ++j) {
      __m512i block = _mm512_permutex2var_epi8(b, blueGreen[j], g);
      block = _mm512_mask_permutexvar_epi8(block, kInterleave.redLanes[j], red[j], r);
      _mm512_storeu_si512(out + kStep * j, block);
    }
  }
  return x;
}

}  // namespace

int32_t BgrRowAvx512(const BgrTable& table, const BYTE* in, int32_t width, char* out) {
  return Convert(table, in, width, out);
}
