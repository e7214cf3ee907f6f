// The Pi decoder on arbitrary file contents, in memory. Seeds: 16-colour pictures written by
// SavePi, with and without a comment.
#include "fuzz_support.h"
#include "pi_decoder.h"
#include "pi_encoder.h"

namespace {

void WriteSeeds() {
  HDC dc = WinGCreateDC();
  struct Seed { int w, h; const char* comment; };
  for (Seed s : {Seed{4, 2, nullptr}, Seed{30, 20, "User:FUZZ\r\nseed"}, Seed{64, 48, nullptr}}) {
    DibImage image{};
    if (!fuzz::DrawSeedPicture(dc, &image, s.w, s.h, 16)) std::exit(1);
    std::string path = std::string(fuzz::SeedFolder()) + "/pi_" + std::to_string(s.w) + "x" +
                       std::to_string(s.h) + ".pi";
    if (!SavePi(&s.comment, image.bits, &image, path.c_str())) std::exit(1);
    ReleaseDibImage(&image);
  }
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeOnce(data, size, KOVA_FORMAT_PI);
  return 0;
}
