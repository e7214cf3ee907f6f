// Small helpers the tests share: scratch folders, whole-file reads and writes,
// and the corpus of real pictures beside the checkout.
#pragma once

#include <cstdint>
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
// A file of the corpus of real pictures; the test fails when the corpus is
// missing (it lives in ../shared/corpus beside the checkout).
std::string CorpusFile(const std::string& name);
// A moveable global block holding bytes, and the bytes of a block.
uint16_t GlobalBlock(const Bytes& bytes);
Bytes BlockBytes(uint16_t block);
// Appends a value little-endian / big-endian.
void PutLE16(Bytes& b, uint16_t v);
void PutLE32(Bytes& b, uint32_t v);
void PutBE16(Bytes& b, uint16_t v);

}  // namespace test
