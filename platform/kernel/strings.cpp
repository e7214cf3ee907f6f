// String calls over CP932 (Shift-JIS) bytes. A lead byte starts a
// double-byte character whose trail byte (0x40-0xFC) may look like an ASCII
// letter or a backslash; case changes and case-blind comparisons therefore
// step over whole characters and touch single-byte ASCII letters only.
//
// Collation is plain unsigned byte order, so sorting is stable and the same
// on every machine. A null string counts as the empty string.
#include <cstring>

#include "kernel.h"

namespace {

constexpr BYTE kLeadFirst = 0x81;   // lead bytes 0x81-0x9F ...
constexpr BYTE kLeadLast = 0x9F;
constexpr BYTE kLead2First = 0xE0;  // ... and 0xE0-0xFC
constexpr BYTE kLead2Last = 0xFC;

const BYTE* Bytes(const char* s) { return reinterpret_cast<const BYTE*>(s ? s : ""); }

BYTE LowerAscii(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + ('a' - 'A')) : c; }
BYTE UpperAscii(BYTE c) { return c >= 'a' && c <= 'z' ? static_cast<BYTE>(c - ('a' - 'A')) : c; }

// Applies convert to every single-byte character of s, in place.
char* ConvertSingleBytes(char* s, BYTE (*convert)(BYTE)) {
  if (!s) return s;
  for (char* p = s; *p; p = AnsiNext(p)) {
    BYTE c = static_cast<BYTE>(*p);
    if (!IsDBCSLeadByte(c)) *p = static_cast<char>(convert(c));
  }
  return s;
}

int Order(BYTE x, BYTE y) { return x < y ? -1 : x > y ? 1 : 0; }

}  // namespace

// lstrlen
int lstrlen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// lstrcpy: null when either string is null (nothing is written then).
char* lstrcpy(char* dest, const char* src) {
  if (!dest || !src) return nullptr;
  std::memmove(dest, src, std::strlen(src) + 1);
  return dest;
}

// lstrcpyn
char* lstrcpyn(char* dest, const char* src, int size) {
  if (!dest || !src || size < 1) return nullptr;
  int n = 0;
  while (n < size - 1 && src[n]) {
    bool lead = IsDBCSLeadByte(static_cast<BYTE>(src[n]));
    if (lead && (n + 1 >= size - 1 || !src[n + 1])) break;
    n += lead ? 2 : 1;
  }
  std::memmove(dest, src, n);
  dest[n] = 0;
  return dest;
}

// lstrcat: null when either string is null (nothing is written then).
char* lstrcat(char* dest, const char* src) {
  if (!dest || !src) return nullptr;
  std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
  return dest;
}

// lstrcmp: -1, 0 or 1 by unsigned byte order.
int lstrcmp(const char* a, const char* b) {
  const BYTE* p = Bytes(a);
  const BYTE* q = Bytes(b);
  while (*p && *p == *q) ++p, ++q;
  return Order(*p, *q);
}

// lstrcmpi: as lstrcmp with single-byte ASCII letters lower-cased. Up to the
// first difference both strings hold the same characters, so one flag tells
// for both whether the current bytes are trail bytes.
int lstrcmpi(const char* a, const char* b) {
  const BYTE* p = Bytes(a);
  const BYTE* q = Bytes(b);
  for (bool trail = false;; ++p, ++q) {
    BYTE x = trail ? *p : LowerAscii(*p);
    BYTE y = trail ? *q : LowerAscii(*q);
    if (x != y || x == 0) return Order(x, y);
    trail = !trail && IsDBCSLeadByte(x);
  }
}

// IsDBCSLeadByte
BOOL IsDBCSLeadByte(BYTE c) {
  return (c >= kLeadFirst && c <= kLeadLast) || (c >= kLead2First && c <= kLead2Last);
}

// AnsiNext: a lead byte directly before the terminator is one character.
char* AnsiNext(const char* s) {
  if (!s || !*s) return const_cast<char*>(s);
  return const_cast<char*>(s + (IsDBCSLeadByte(static_cast<BYTE>(*s)) && s[1] ? 2 : 1));
}

// AnsiLower
char* AnsiLower(char* s) { return ConvertSingleBytes(s, LowerAscii); }

// AnsiUpper
char* AnsiUpper(char* s) { return ConvertSingleBytes(s, UpperAscii); }
