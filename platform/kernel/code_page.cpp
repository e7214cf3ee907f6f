// Conversion between CP932 and UTF-8 at the host boundary, through iconv.
// glibc's "SHIFT_JIS" maps 0x5C to the yen sign and lacks the NEC and IBM
// extensions, so the Windows code page "CP932" is used.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host.h"

namespace host {
namespace {

bool Convert(const char* to, const char* from, const std::string& text, std::string& out) {
  // ASCII reads the same in both, and most paths are ASCII alone: no
  // converter is opened for them.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; })) {
    out = text;
    return true;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  result.resize(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = result.data();
  size_t outLeft = result.size();
  size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  result.resize(result.size() - outLeft);
  out = std::move(result);
  return true;
}

}  // namespace

bool Utf8FromCp932(const std::string& text, std::string& out) {
  return Convert("UTF-8", "CP932", text, out);
}

bool Cp932FromUtf8(const std::string& text, std::string& out) {
  return Convert("CP932", "UTF-8", text, out);
}

}  // namespace host
