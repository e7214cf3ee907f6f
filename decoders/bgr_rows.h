// Indexed rows turned into 24-bit rows (blue, green, red) through a colour
// table: the plug-ins' bands. The plain conversion stores each pixel's colour
// as one 4-byte value; with AVX-512 (VBMI) 64 pixels a step are looked up by
// byte permutes and interleaved into three 64-byte stores.
#pragma once

#include <cstdint>

#include "gdi.h"

struct BgrTable {
  uint32_t bgr[256];               // blue | green << 8 | red << 16
  alignas(64) BYTE planes[3][256];  // the blue, green and red of every entry
};

void MakeBgrTable(const RGBQUAD colors[256], BgrTable* table);

enum class BgrPath { kScalar, kAvx512 };
bool BgrPathAvailable(BgrPath path);
// The fastest path of this processor.
BgrPath BestBgrPath();

// Converts width pixels at in; out holds width x 3 + 1 bytes (the last one
// is scratch). The path must be available.
void BgrRow(BgrPath path, const BgrTable& table, const BYTE* in, int32_t width, char* out);
