// Small helpers the tests share: scratch folders, whole-file reads and writes,
// and the corpus of real pictures beside the checkout.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// A fresh, empty folder of the running test (under the build tree), without
// a trailing "/".
std::string ScratchDir(const std::string& name);
// Writes bytes to path (replacing it); fails the test on error.
void WriteBytes(const std::string& path, const Bytes& bytes);
// The whole file, or an empty vector when it cannot be read.
Bytes ReadBytes(const std::string& path);
// The corpus of real pictures written by other programs lives beside the
// checkout (../shared/corpus); a clone on its own has none. CorpusPresent
// says whether the folder is there; tests that read it begin with
// SKIP_WITHOUT_CORPUS(). CorpusFile names one of its files and fails the
// test when the corpus is there without it.
bool CorpusPresent();
std::string CorpusFile(const std::string& name);
// A moveable global block holding bytes, and the bytes of a block.
uint16_t GlobalBlock(const Bytes& bytes);
Bytes BlockBytes(uint16_t block);
// The user tests that need one without root's rights act as (nobody).
constexpr uid_t kNobody = 65534;
// Runs body in a forked child as that user when the tests run as root (as
// the current user otherwise), ended after 30 s should it hang; true when
// body returned true.
bool AsNormalUser(const std::function<bool()>& body);
// Runs work in a forked child (which has the caller's state) and gives how
// far the child's peak resident size rose above its size when it began, in
// KiB, or -1 when the child did not report; *ok: what work returned.
long PeakGrowthKb(const std::function<bool()>& work, bool* ok);
// Runs body(folder) in a forked child in which folder is a file system of
// its own: a tmpfs mounted with options ("size=4k": nearly full at once;
// "ro": read-only), in a mount namespace of the child's (inside a user
// namespace of its own when not run as root). kPassed / kFailed: what body
// returned; kUnavailable when the host lets no such file system be made
// (the test then skips).
enum class OwnFileSystem { kPassed, kFailed, kUnavailable };
OwnFileSystem InOwnFileSystem(const char* options, const std::function<bool(const std::string&)>& body);
// Runs body with this process's file size limit lowered to bytes (a write
// past it fails with EFBIG; SIGXFSZ is ignored meanwhile; children inherit
// both), then puts both back.
void UnderFileSizeLimit(unsigned long bytes, const std::function<void()>& body);
// prefix, the number and suffix ("p", 3, ".mag": "p3.mag"), built by
// appending: GCC 12 takes "text" + std::to_string(n) for an overlapping
// copy (-Wrestrict) in optimised builds.
std::string Numbered(const char* prefix, long number, const char* suffix = "");
// Appends a value little-endian / big-endian.
void PutLE16(Bytes& b, uint16_t v);
void PutLE32(Bytes& b, uint32_t v);
void PutBE16(Bytes& b, uint16_t v);
// A true-colour BMP file of width x height whose pixel (x, y) has the
// colour 0xRRGGBB rgb(x, y): 24 bits bottom row first, or 32 bits (top
// row first, with the usual bit fields).
Bytes TrueColourBmp(int width, int height, int bits, const std::function<uint32_t(int, int)>& rgb);

}  // namespace test

// Skips the running test, with the reason, when there is no corpus; in a
// test body or in SetUp.
#define SKIP_WITHOUT_CORPUS()      \
  if (test::CorpusPresent()) {     \
  } else                           \
    GTEST_SKIP() << "no corpus of real pictures at " KOVA_CORPUS_DIR
