// The header readers on arbitrary file contents: the MAG header with its
// identification text and comment, the Pi header and the Pi comment split
// into author and memo. Every text buffer is a heap block of exactly the
// size the caller promises, so one byte too many is an address-sanitizer
// report. Seeds: the files the loader targets write (scripts/fuzz.sh).
#include <memory>

#include "fuzz_support.h"
#include "mag_decoder.h"
#include "pi_decoder.h"

namespace {

constexpr int kIdTextBytes = 33;
constexpr int kAuthorBytes = 20;
// The callers' comment limits (after-load step, information dialog) and two
// small ones that cut inside a comment.
constexpr int kCommentLimits[] = {0, 1, 7, 448, 512};

void ReadMag(const char* path) {
  BYTE header[32];
  ReadMagHeader(path, header, nullptr, nullptr, 0);
  for (int limit : kCommentLimits) {
    auto idText = std::make_unique<char[]>(kIdTextBytes);
    auto comment = std::make_unique<char[]>(limit + 1);
    ReadMagHeader(path, header, idText.get(), comment.get(), limit);
    MagHeader loaded;
    LoadMagHeader(path, &loaded, idText.get(), comment.get(), limit);
  }
}

void ReadPi(const char* path) {
  PiHeader header;
  ReadPiHeader(path, &header);
  for (int limit : kCommentLimits) {
    auto author = std::make_unique<char[]>(kAuthorBytes);
    auto memo = std::make_unique<char[]>(limit + 1);
    ReadPiComment(path, author.get(), memo.get(), limit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratch(data, size, ".mag");
  ReadMag(path.c_str());
  ReadPi(path.c_str());
  fuzz::CheckNoHandleLeak();
  return 0;
}
