// The platform's formatter. Text outside conversions is copied as it
// stands; a conversion is
//
//   %[flags][width][.precision][l]type
//
//   flags      '-'  left-justify in the field (spaces on the right)
//              '0'  pad a number with zeros after its sign
//   width      decimal: the least number of bytes the conversion fills
//   precision  decimal: the most bytes taken from a %s string
//   l          the argument is 32 bits (LONG, DWORD); without it a number is
//              the 16-bit value of its int argument, as on the 16-bit platform
//   type       s  string (a null pointer prints "(null)")
//              c  one byte
//              d i  signed decimal       u  unsigned decimal
//              x X  unsigned hexadecimal, lower / upper case digits
//              %  a percent sign
//
// A type letter not listed is copied as it stands and takes no argument.
// Output stops at kFormatBufferBytes bytes, the terminator included; the
// result is the number of bytes stored before the terminator.
#include <algorithm>
#include <cstring>

#include "kernel.h"

namespace {

constexpr char kLeftFlag = '-';
constexpr char kZeroFlag = '0';
constexpr char kPrecisionMark = '.';
constexpr char kLongPrefix = 'l';
constexpr int kMaxField = kFormatBufferBytes;  // a wider field only fills the buffer
constexpr int kDigitBytes = 12;                // a 32-bit number in any base used

struct Output {
  char* out;
  int count = 0;

  void Put(char c) {
    if (count < kFormatBufferBytes - 1) out[count++] = c;
  }
  void Put(const char* text, int n) {
    for (int i = 0; i < n; ++i) Put(text[i]);
  }
  void Repeat(char c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
};

struct Conversion {
  bool left = false;
  bool zero = false;
  bool isLong = false;
  int width = 0;
  int precision = -1;  // none
};

// Reads a decimal field at *p, capped so that it cannot overflow.
int ReadNumber(const char*& p) {
  int n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min(n * 10 + (*p - '0'), kMaxField);
  return n;
}

// Writes text of n bytes into the conversion's field. sign is 0 or '-';
// zero padding applies to numbers only and goes between sign and digits.
void PutField(Output& o, const Conversion& c, char sign, const char* text, int n, bool number) {
  int pad = std::max(0, c.width - n - (sign ? 1 : 0));
  if (c.left) {
    if (sign) o.Put(sign);
    o.Put(text, n);
    o.Repeat(' ', pad);
  } else if (c.zero && number) {
    if (sign) o.Put(sign);
    o.Repeat('0', pad);
    o.Put(text, n);
  } else {
    o.Repeat(' ', pad);
    if (sign) o.Put(sign);
    o.Put(text, n);
  }
}

void PutNumber(Output& o, const Conversion& c, char sign, uint32_t value, uint32_t base,
               const char* digits) {
  char buffer[kDigitBytes];
  int start = kDigitBytes;
  do {
    buffer[--start] = digits[value % base];
    value /= base;
  } while (value);
  PutField(o, c, sign, buffer + start, kDigitBytes - start, true);
}

}  // namespace

// wvsprintf
int wvsprintf(char* out, const char* format, va_list args) {
  if (!out) return 0;
  Output o{out};
  for (const char* p = format ? format : ""; *p;) {
    if (*p != '%') {
      o.Put(*p++);
      continue;
    }
    ++p;
    Conversion c;
    for (;; ++p) {
      if (*p == kLeftFlag) c.left = true;
      else if (*p == kZeroFlag) c.zero = true;
      else break;
    }
    c.width = ReadNumber(p);
    if (*p == kPrecisionMark) c.precision = ReadNumber(++p);
    if (*p == kLongPrefix) {
      c.isLong = true;
      ++p;
    }
    char type = *p;
    if (!type) break;  // the format ends inside a conversion
    ++p;
    switch (type) {
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        size_t limit = c.precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(c.precision));
        PutField(o, c, 0, s, static_cast<int>(std::min<size_t>(limit, kMaxField)), false);
        break;
      }
      case 'c': {
        char ch = static_cast<char>(va_arg(args, int));
        PutField(o, c, 0, &ch, 1, false);
        break;
      }
      case 'd':
      case 'i': {
        int arg = va_arg(args, int);
        int32_t v = c.isLong ? static_cast<int32_t>(arg) : static_cast<int16_t>(arg);
        uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        PutNumber(o, c, v < 0 ? '-' : 0, magnitude, 10, "0123456789");
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        int arg = va_arg(args, int);
        uint32_t v = c.isLong ? static_cast<uint32_t>(arg) : static_cast<uint16_t>(arg);
        if (type == 'u') PutNumber(o, c, 0, v, 10, "0123456789");
        else PutNumber(o, c, 0, v, 16, type == 'x' ? "0123456789abcdef" : "0123456789ABCDEF");
        break;
      }
      default:  // '%' and unknown letters stand for themselves
        o.Put(type);
        break;
    }
  }
  out[o.count] = 0;
  return o.count;
}

// wsprintf
int wsprintf(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}
