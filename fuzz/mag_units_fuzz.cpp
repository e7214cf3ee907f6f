// The vector MAG unit decoders and flag expansion against the plain ones on
// the same input: every path this processor has must give the same result,
// the same reason and, on success, the same bytes. The input is a small frame:
//
//   byte 0      bit 0: 256 colours (2-byte units), else 16 colours (4-byte units)
//   byte 1      flag bytes per row - 1 (a row has twice as many units)
//   byte 2      rows - 1
//   then        the expanded flags, rows x flag bytes per row
//   the rest    pixel data
//
// The same body, read as flag A (as many bytes as the flags need) and flag B
// (the rest), goes through the flag expansion.
//
// Seeds: a flat, a striped and a noisy frame of each depth.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mag_decoder.h"

namespace {

constexpr size_t kFrameHeader = 3;

struct Outcome {
  int result;
  ImageError error;
  std::vector<BYTE> bytes;
};

Outcome Decode(MagUnitPath path, bool colors256, const BYTE* flags, const BYTE* pixels, DWORD pixelSize,
               DWORD rows, DWORD unitsPerRow) {
  const LONG stride = static_cast<LONG>(unitsPerRow) * (colors256 ? 2 : 4);
  Outcome o{0, ImageError::kNone, std::vector<BYTE>(static_cast<size_t>(stride) * rows)};
  o.result = DecodeMagUnits(path, colors256, flags, pixels, pixelSize, o.bytes.data(), rows, unitsPerRow, stride,
                            &o.error);
  return o;
}

Outcome Expand(MagUnitPath path, const std::vector<BYTE>& flagA, const std::vector<BYTE>& flagB, DWORD rows,
               DWORD unitsPerRow) {
  Outcome o{0, ImageError::kNone, std::vector<BYTE>(static_cast<size_t>(unitsPerRow / 2) * rows)};
  o.result = ExpandMagFlagsWith(path, flagB.data(), static_cast<DWORD>(flagB.size()), flagA.data(),
                                static_cast<DWORD>(flagA.size()), o.bytes.data(), rows, unitsPerRow, &o.error);
  return o;
}

void WriteSeeds() {
  for (int colors256 = 0; colors256 < 2; ++colors256)
    for (int kind = 0; kind < 3; ++kind) {
      const int flagBytes = 40, rows = 24;
      std::vector<BYTE> frame = {static_cast<BYTE>(colors256), flagBytes - 1, rows - 1};
      for (int i = 0; i < flagBytes * rows; ++i)
        frame.push_back(i < flagBytes ? 0 : kind == 0 ? 0x44 : kind == 1 ? (i % 3 ? 0x11 : 0x40) : BYTE(i * 37));
      for (int i = 0; i < 4 * flagBytes * rows; ++i) frame.push_back(static_cast<BYTE>(i * 13 + i / 7));
      fuzz::WriteSeed("units" + std::to_string(colors256 ? 256 : 16) + "_" + std::to_string(kind) + ".units", frame.data(),
                      frame.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kFrameHeader) return 0;
  const bool colors256 = data[0] & 1;
  const DWORD flagBytes = data[1] + 1u, rows = data[2] + 1u;
  const size_t flagTotal = static_cast<size_t>(flagBytes) * rows;
  if (size - kFrameHeader < flagTotal) return 0;
  // Flags and pixels in buffers of their own size, so that the sanitizer
  // sees every read past either.
  const std::vector<BYTE> flags(data + kFrameHeader, data + kFrameHeader + flagTotal);
  const std::vector<BYTE> pixels(data + kFrameHeader + flagTotal, data + size);
  const Outcome want = Decode(MagUnitPath::kScalar, colors256, flags.data(), pixels.data(),
                              static_cast<DWORD>(pixels.size()), rows, 2 * flagBytes);
  for (MagUnitPath path : kMagUnitPaths) {
    if (path == MagUnitPath::kScalar || !MagUnitPathAvailable(path)) continue;
    const Outcome got = Decode(path, colors256, flags.data(), pixels.data(), static_cast<DWORD>(pixels.size()),
                               rows, 2 * flagBytes);
    if (got.result != want.result || got.error != want.error || (want.result && got.bytes != want.bytes)) {
      std::fprintf(stderr, "mag_units_fuzz: the %s path differs from the plain decoder\n", MagUnitPathName(path));
      std::abort();
    }
  }
  // The same body as flag A (the bits its flag bytes need) and flag B (the rest).
  const size_t flagABytes = (flagTotal + 7) / 8;
  if (size - kFrameHeader < flagABytes) return 0;
  const std::vector<BYTE> flagA(data + kFrameHeader, data + kFrameHeader + flagABytes);
  const std::vector<BYTE> flagB(data + kFrameHeader + flagABytes, data + size);
  const Outcome wantFlags = Expand(MagUnitPath::kScalar, flagA, flagB, rows, 2 * flagBytes);
  for (MagUnitPath path : kMagUnitPaths) {
    if (path == MagUnitPath::kScalar || !MagUnitPathAvailable(path)) continue;
    const Outcome got = Expand(path, flagA, flagB, rows, 2 * flagBytes);
    if (got.result != wantFlags.result || got.error != wantFlags.error ||
        (wantFlags.result && got.bytes != wantFlags.bytes)) {
      std::fprintf(stderr, "mag_units_fuzz: the %s flag expansion differs from the plain one\n", MagUnitPathName(path));
      std::abort();
    }
  }
  return 0;
}
