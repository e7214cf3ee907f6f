// The MAG decoder on arbitrary file contents, in memory. Seeds: 16- and
// 256-colour pictures written by SaveMag, the 16-colour ones also with the
// 200-line bit set, and a 256-colour file made of literal units.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "mag_decoder.h"
#include "mag_encoder.h"

namespace {

constexpr int kScreenModeField = 3;  // offset in the header

std::vector<BYTE> ReadAll(const std::string& path) {
  std::vector<BYTE> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<BYTE>(c));
    std::fclose(f);
  }
  return bytes;
}

void PutLE(std::vector<BYTE>& b, DWORD v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A 256-colour MAG whose flags are all 0: flag A all zero bits, no flag B,
// every unit (2 pixels) a literal.
std::vector<BYTE> Mag256Literal(int width, int height) {
  const char id[] = "MAKI02  FUZZ";
  std::vector<BYTE> f(kMagIdBytes, ' ');  // the identification text, padded
  std::memcpy(f.data(), id, std::strlen(id));
  f.push_back(0x1A);
  DWORD flagBytes = static_cast<DWORD>(width / 4 * height);  // one per two units
  DWORD flagA = (flagBytes + 7) / 8;
  DWORD aFlgOff = kMagHeaderBytes + 3 * 256;
  DWORD pixelOff = aFlgOff + flagA;
  f.insert(f.end(), {0, 0, 0, kScreenMode256});
  PutLE(f, 0, 2);
  PutLE(f, 0, 2);
  PutLE(f, width - 1, 2);
  PutLE(f, height - 1, 2);
  PutLE(f, aFlgOff, 4);
  PutLE(f, pixelOff, 4);  // flag B: empty, right after flag A
  PutLE(f, 0, 4);
  PutLE(f, pixelOff, 4);
  PutLE(f, width * height, 4);
  for (int i = 0; i < 256; ++i) f.insert(f.end(), {BYTE(i), BYTE(255 - i), BYTE(i * 3)});
  f.insert(f.end(), flagA, 0);
  for (int i = 0; i < width * height; ++i) f.push_back(static_cast<BYTE>(i * 7 + i / width));
  return f;
}

void WriteSeeds() {
  HDC dc = WinGCreateDC();
  struct Size { int w, h; };
  for (Size s : {Size{8, 8}, Size{32, 24}, Size{64, 40}}) {
    DibImage image{};
    if (!fuzz::DrawSeedPicture(dc, &image, s.w, s.h, 16)) std::exit(1);
    std::string name = "mag16_" + std::to_string(s.w) + "x" + std::to_string(s.h);
    std::string path = std::string(fuzz::SeedFolder()) + "/" + name + ".mag";
    if (!SaveMag(path.c_str(), dc, &image, "MAKI02  FUZZ", "seed")) std::exit(1);
    ReleaseDibImage(&image);
    std::vector<BYTE> file = ReadAll(path);
    BYTE header[kMagHeaderBytes];
    int at = ReadMagHeader(path.c_str(), header, nullptr, nullptr, 0);
    if (at <= 0 || static_cast<size_t>(at + kScreenModeField) >= file.size()) std::exit(1);
    file[at + kScreenModeField] |= kScreenMode200Line;
    fuzz::WriteSeed(name + "_200.mag", file.data(), file.size());
  }
  DibImage image{};
  if (!fuzz::DrawSeedPicture(dc, &image, 32, 24, 256)) std::exit(1);
  std::string path = std::string(fuzz::SeedFolder()) + "/mag256_32x24.mag";
  if (!SaveMag(path.c_str(), dc, &image, "MAKI02  FUZZ", "seed")) std::exit(1);
  ReleaseDibImage(&image);
  std::vector<BYTE> mag256 = Mag256Literal(16, 8);
  fuzz::WriteSeed("mag256_16x8.mag", mag256.data(), mag256.size());
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeOnce(data, size, KOVA_FORMAT_MAG);
  return 0;
}
