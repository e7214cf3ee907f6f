// The header readers on arbitrary file contents: the MAG header with its
// identification text and comment, the Pi header and the Pi comment split
// into author and memo, from memory with every comment limit and then once
// through the file readers, which must give the same. Every text buffer is
// a heap block of exactly the size the caller promises, so one byte too many
// is an address-sanitizer report. Seeds: the files the loader targets write
// (scripts/fuzz.sh).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "mag_decoder.h"
#include "pi_codes.h"
#include "pi_decoder.h"

namespace {

constexpr int kIdTextBytes = 33;
constexpr int kAuthorBytes = 20;
// The callers' comment limits (after-load step, information dialog) and two
// small ones that cut inside a comment.
constexpr int kCommentLimits[] = {0, 1, 7, 448, 512};
constexpr int kLongestLimit = 512;

struct MagRead {
  int offset = 0;
  MagHeader header{};
  std::unique_ptr<char[]> idText = std::make_unique<char[]>(kIdTextBytes);
  std::unique_ptr<char[]> comment;
  explicit MagRead(int limit) : comment(std::make_unique<char[]>(limit + 1)) {}
};

struct PiRead {
  int read = 0;
  PiHeader header{};
  std::unique_ptr<char[]> author = std::make_unique<char[]>(kAuthorBytes);
  std::unique_ptr<char[]> memo;
  explicit PiRead(int limit) : memo(std::make_unique<char[]>(limit + 1)) {}
};

void ScanMag(const uint8_t* data, size_t size, int limit, MagRead* r) {
  BYTE raw[kMagHeaderBytes];
  r->offset = ScanMagHeader(data, std::min(size, kMagHeaderScanBytes), raw, r->idText.get(), r->comment.get(), limit);
  if (r->offset) ParseMagHeader(raw, r->offset, &r->header);
}

void ParsePi(const uint8_t* data, size_t size, int limit, PiRead* r) {
  r->read = ParsePiHeader(data, std::min<size_t>(size, kPiDataOffsetLimit), &r->header, nullptr);
  ParsePiComment(data, size, r->author.get(), r->memo.get(), limit);
}

void Differs(const char* what) {
  std::fprintf(stderr, "the file reader and the in-memory one differ: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int limit : kCommentLimits) {
    MagRead mag(limit);
    ScanMag(data, size, limit, &mag);
    PiRead pi(limit);
    ParsePi(data, size, limit, &pi);
  }
  MagRead want(kLongestLimit), got(kLongestLimit);
  ScanMag(data, size, kLongestLimit, &want);
  PiRead wantPi(kLongestLimit), gotPi(kLongestLimit);
  ParsePi(data, size, kLongestLimit, &wantPi);

  const std::string path = fuzz::WriteScratch(data, size, ".mag");
  got.offset = LoadMagHeader(path.c_str(), &got.header, got.idText.get(), got.comment.get(), kLongestLimit);
  if (got.offset != want.offset ||
      (want.offset && (std::memcmp(&got.header, &want.header, sizeof want.header) != 0 ||
                       std::strcmp(got.idText.get(), want.idText.get()) != 0 ||
                       std::strcmp(got.comment.get(), want.comment.get()) != 0)))
    Differs("MAG header");
  gotPi.read = ReadPiHeader(path.c_str(), &gotPi.header);
  if (gotPi.read != wantPi.read ||
      (wantPi.read && std::memcmp(&gotPi.header, &wantPi.header, sizeof wantPi.header) != 0))
    Differs("Pi header");
  ReadPiComment(path.c_str(), gotPi.author.get(), gotPi.memo.get(), kLongestLimit);
  if (std::strcmp(gotPi.author.get(), wantPi.author.get()) != 0 || std::strcmp(gotPi.memo.get(), wantPi.memo.get()) != 0)
    Differs("Pi comment");
  fuzz::CheckNoHandleLeak();
  return 0;
}
