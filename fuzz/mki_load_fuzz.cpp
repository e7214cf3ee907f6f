// The MAKI01 decoder on arbitrary file contents, in memory and through the
// file loader. Seeds: small pictures of both kinds (rows XORed 2 or 4
// apart), one 200-line, packed here as the format stores them.
#include <vector>

#include "fuzz_support.h"
#include "mki_decoder.h"

namespace {

// The MAKI01 file of a width x rows picture (width a multiple of 8, rows of
// 4) whose pixel (x, y) is the seed pattern's.
std::vector<BYTE> MkiFile(int width, int rows, bool typeB, WORD extension) {
  const int rowBytes = width / 2, step = typeB ? 4 : 2;
  std::vector<BYTE> pairs(static_cast<size_t>(rowBytes) * rows), stored;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < rowBytes; ++x) {
      const int a = y < rows / 3 ? 1 : (x * 8 + y) % 16, b = ((x ^ y) * 7) % 16;
      pairs[y * rowBytes + x] = static_cast<BYTE>(a << 4 | b);
    }
  stored = pairs;
  for (size_t i = static_cast<size_t>(rowBytes) * step; i < pairs.size(); ++i)
    stored[i] = pairs[i] ^ pairs[i - static_cast<size_t>(rowBytes) * step];
  const int across = rowBytes / 4, down = rows / 4;
  std::vector<BYTE> flagA((across * down + 7) / 8, 0), flagB, pixels;
  for (int c = 0; c < across * down; ++c) {
    unsigned bits = 0;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        if (stored[(c / across * 4 + r) * rowBytes + c % across * 4 + k]) bits |= 0x8000u >> (4 * r + k);
    if (!bits) continue;
    flagA[c / 8] |= static_cast<BYTE>(0x80 >> (c % 8));
    flagB.insert(flagB.end(), {static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits)});
  }
  for (BYTE b : stored)
    if (b) pixels.push_back(b);
  const char* text = typeB ? "MAKI01B FUZZ seed" : "MAKI01A FUZZ seed";
  std::vector<BYTE> f(text, text + 17);
  f.push_back(0x1A);
  f.resize(32, ' ');
  const WORD half = static_cast<WORD>(pixels.size() / 2);
  for (WORD v : {static_cast<WORD>(flagB.size()), half, static_cast<WORD>(pixels.size() - half), extension,
                 WORD{0}, WORD{0}, static_cast<WORD>(width), static_cast<WORD>(rows)})
    f.insert(f.end(), {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)});
  for (int i = 0; i < 16; ++i) f.insert(f.end(), {BYTE(i << 4), BYTE(0xF0 - (i << 4)), BYTE(i * 0x11)});
  for (const std::vector<BYTE>* part : {&flagA, &flagB, &pixels}) f.insert(f.end(), part->begin(), part->end());
  return f;
}

void WriteSeeds() {
  struct Seed {
    const char* name;
    int width, rows;
    bool typeB;
    WORD extension;
  };
  for (Seed s : {Seed{"mki_a_16x8.mki", 16, 8, false, 0}, Seed{"mki_b_40x24.mki", 40, 24, true, 0},
                 Seed{"mki_a_32x12_200.mki", 32, 12, false, kMkiExt200Line}}) {
    const std::vector<BYTE> file = MkiFile(s.width, s.rows, s.typeB, s.extension);
    fuzz::WriteSeed(s.name, file.data(), file.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeOnce(data, size, KOVA_FORMAT_MKI);
  fuzz::LoadOnce(data, size, ".mki", [](const char* path, HDC dc, DibImage* image) {
    PictureFacts facts;
    return LoadMkiWithFacts(path, dc, image, &facts);
  });
  return 0;
}
