/*
 * Lays one palette out both as packed colours and as separate channel planes, then converts a row
 * in whole 64-pixel vector steps where possible and finishes it pixel by pixel.
 */
#include "bgr_rows.h"

#include <cstring>

// In bgr_rows_avx512.cpp: whole steps of 64 pixels; returns the pixels done.
int32_t BgrRowAvx512(const BgrTable& table, const BYTE* in, int32_t width, char* out);

void MakeBgrTable(const RGBQUAD colors[256], BgrTable* table) {
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = colors[i];
    table->bgr[i] = c.rgbBlue | static_cast<uint32_t>(c.rgbGreen) << 8 | static_cast<uint32_t>(c.rgbRed) << 16;
    table->planes[0][i] = c.rgbBlue;
    table->planes[1][i] = c.rgbGreen;
    table->planes[2][i] = c.rgbRed;
  }
}

bool BgrPathAvailable(BgrPath path) {
  __builtin_cpu_init();
  return path == BgrPath::kScalar || (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                      __builtin_cpu_supports("avx512vbmi"));
}

BgrPath BestBgrPath() {
  // The processor is probed on the first call only.
  static const BgrPath best = BgrPathAvailable(BgrPath::kAvx512) ? BgrPath::kAvx512 : BgrPath::kScalar;
  return best;
}

void BgrRow(BgrPath path, const BgrTable& table, const BYTE* in, int32_t width, char* out) {
  int32_t x = path == BgrPath::kAvx512 ? BgrRowAvx512(table, in, width, out) : 0;
  // Each store's zero top byte lands on the next pixel's blue, so pixels must go left to right;
  // with AVX-512, width 100 leaves 36 pixels here, from out + 192.
  for (out += 3 * x; x < width; ++x, out += 3) std::memcpy(out, &table.bgr[in[x]], 4);
}
