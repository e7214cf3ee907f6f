// The vector MAG unit decoders behind DecodeMag16 and DecodeMag256. Each
// lives in its own file, compiled for its instructions; mag_decoder.cpp
// picks one at run time and keeps the plain decoder as fallback and
// reference.
#pragma once

#include <cstddef>

#include "kernel.h"

// From this row on every copy source lies inside the picture: no position
// goes more than 16 rows up, and 4 units to the left (a row has at least 2)
// stay within the two rows above.
constexpr DWORD kMagRowsWithCopyChecks = 16;

// 2 bytes of pixel data for every flag 0 of one row of flag bytes.
inline DWORD MagRowPixelDemand(const BYTE* flags, DWORD flagBytes) {
  DWORD units = 0;
  for (DWORD i = 0; i < flagBytes; ++i) units += ((flags[i] & 0xF0) == 0) + ((flags[i] & 0x0F) == 0);
  return 2 * units;
}

// A run of rows to decode. Rows are unitsPerRow units of unitBytes bytes and
// follow each other without a gap (stride = unitsPerRow x unitBytes); the
// vector decoders need at least a whole step of units per row.
struct MagUnitRows {
  const BYTE* flags;     // expanded flags of the picture's first row
  const BYTE* pixelEnd;  // end of the pixel data
  BYTE* dest;            // the picture's first byte
  DWORD rows, unitsPerRow;
  LONG stride;
};

// Decodes rows from row `first` on, taking pixel data at *pixels, while the
// pixel data left holds what a row takes and (in the first
// kMagRowsWithCopyChecks rows) no copy of the row reaches above the picture.
// Returns the number of whole rows decoded; *pixels then points at the pixel
// data of the first row not decoded. That row's bytes may be partly written.
using MagRowsDecoder = DWORD (*)(const MagUnitRows& rows, DWORD first, const BYTE** pixels);

// Units per step: a row must hold at least this many units.
constexpr DWORD kMagAvx2StepUnits = 8;
constexpr DWORD kMagAvx512StepUnits = 16;

DWORD DecodeMagRows16Avx2(const MagUnitRows& rows, DWORD first, const BYTE** pixels);
DWORD DecodeMagRows256Avx2(const MagUnitRows& rows, DWORD first, const BYTE** pixels);
DWORD DecodeMagRows16Avx512(const MagUnitRows& rows, DWORD first, const BYTE** pixels);
DWORD DecodeMagRows256Avx512(const MagUnitRows& rows, DWORD first, const BYTE** pixels);

// Flag expansion: flag bytes per step.
constexpr DWORD kMagAvx512FlagStep = 64;

// Expands the first flag bytes of a picture of n flag bytes in rows of
// rowBytes, in whole steps while flag B (*flagB up to flagBEnd) lasts, and
// combines each byte with the byte a row above. Returns the flag bytes
// done (a multiple of the step); *flagB then points at the next flag B
// byte.
DWORD ExpandMagFlagsAvx512(const BYTE* flagA, const BYTE** flagB, const BYTE* flagBEnd, BYTE* dest, DWORD n,
                           DWORD rowBytes);
