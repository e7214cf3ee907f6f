// Host text made safe for a terminal: what would act on it, or is no text
// at all, is shown as the bytes it is.
#include <cstdio>
#include <string>

#include "host.h"

namespace {

// The length of the UTF-8 character at text[i], 0 when none starts there
// (a stray, overlong or surrogate sequence, or one cut short).
size_t Utf8Length(const std::string& text, size_t i) {
  auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
  auto follows = [&](size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
    return at(k) >= low && at(k) <= high;
  };
  const unsigned c = at(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return follows(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const bool second = c == 0xE0 ? follows(1, 0xA0) : c == 0xED ? follows(1, 0x80, 0x9F) : follows(1);
    return second && follows(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const bool second = c == 0xF0 ? follows(1, 0x90) : c == 0xF4 ? follows(1, 0x80, 0x8F) : follows(1);
    return second && follows(2) && follows(3) ? 4 : 0;
  }
  return 0;
}

// C0 controls, DEL, and the C1 controls U+0080..U+009F (C2 80..C2 9F).
bool IsControl(const std::string& text, size_t i, size_t length) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (length == 1) return c < 0x20 || c == 0x7F;
  return length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

}  // namespace

namespace host {

std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8Length(text, i);
    if (length && !IsControl(text, i, length)) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    for (size_t end = i + (length ? length : 1); i < end; ++i) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += escaped;
    }
  }
  return out;
}

}  // namespace host
