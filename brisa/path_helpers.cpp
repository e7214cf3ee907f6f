// Composing and taking apart paths, and taking words from a command line.
// Paths are CP932 host paths: "/" and "\" separate components, but a "\"
// that is the trail byte of a double-byte character does not. Paths keep
// their case: the host's file names are case-sensitive.
#include <cstring>
#include <string>

#include "brisa.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

struct PathParts {
  std::string drive, dir, name, ext;
};

PathParts Split(const char* path) {
  PathParts parts;
  if (!path) return parts;
  size_t length = std::strlen(path);
  size_t start = 0;
  if (length >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    start = 2;
  // The character after the last separator starts the file name.
  size_t nameStart = start;
  for (size_t i = start; i < length; ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < length)
      ++i;
    else if (IsSeparator(path[i]))
      nameStart = i + 1;
  }
  // The extension runs from the last dot of the file name (not its first byte).
  size_t extStart = length;
  for (size_t i = nameStart; i < length; ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < length)
      ++i;
    else if (path[i] == '.' && i > nameStart)
      extStart = i;
  }
  parts.drive.assign(path, start);
  parts.dir.assign(path + start, nameStart - start);
  parts.name.assign(path + nameStart, extStart - nameStart);
  parts.ext.assign(path + extStart, length - extStart);
  return parts;
}

// True when s ends in a separator that is not a trail byte.
bool EndsInSeparator(const std::string& s) {
  bool last = false;
  for (size_t i = 0; i < s.size(); ++i) {
    last = false;
    if (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size())
      ++i;
    else
      last = IsSeparator(s[i]);
  }
  return last;
}

}  // namespace

char* MYMAKEPATH(char* out, const char* path, const char* drive, const char* dir,
                 const char* name, const char* ext) {
  PathParts parts = Split(path);
  if (drive) parts.drive = drive;
  if (dir) parts.dir = dir;
  if (name) parts.name = name;
  if (ext) parts.ext = ext;
  std::string merged;
  if (!parts.drive.empty()) {
    merged += parts.drive[0];
    merged += ':';
  }
  merged += parts.dir;
  if (!parts.dir.empty() && !EndsInSeparator(parts.dir)) merged += '/';
  merged += parts.name;
  if (!parts.ext.empty()) {
    if (parts.ext[0] != '.') merged += '.';
    merged += parts.ext;
  }
  if (merged.size() >= static_cast<size_t>(MAX_PATH_BYTES)) {
    out[0] = 0;
    return out;
  }
  std::memcpy(out, merged.c_str(), merged.size() + 1);
  return out;
}

char* MYMAKEPRIVATEPATH(HINSTANCE instance, char* out, const char* drive, const char* dir,
                        const char* name, const char* ext) {
  char program[MAX_PATH_BYTES];
  GetModuleFileName(instance, program, sizeof program);
  return MYMAKEPATH(out, program, drive, dir, name, ext);
}

char* MYREGULATEPATH(char* path, const char* src) {
  if (src && src != path) {
    size_t n = std::strlen(src);
    if (n >= static_cast<size_t>(MAX_PATH_BYTES)) n = MAX_PATH_BYTES - 1;
    std::memmove(path, src, n);
    path[n] = 0;
  }
  // A root ("/", or "x:\") keeps its separator; any other directory loses it.
  std::string s = path;
  bool root = s.size() == 1 || (s.size() == 3 && s[1] == ':');
  if (!root && s.size() >= 2 && EndsInSeparator(s)) path[s.size() - 1] = 0;
  return path;
}

// Neither "." nor "/" can be the second byte of a double-byte character.
char* MYDROPDOTPARTS(char* path) {
  const char* in = path;
  char* out = path;
  if (*in == '/') *out++ = '/';
  bool first = true;
  while (*in) {
    while (*in == '/') ++in;
    const char* part = in;
    while (*in && *in != '/') ++in;
    const size_t length = static_cast<size_t>(in - part);
    if (length == 0 || (length == 1 && part[0] == '.')) continue;
    if (!first) *out++ = '/';
    std::memmove(out, part, length);
    out += length;
    first = false;
  }
  *out = 0;
  return path;
}

int MYISFOLDER(const char* path) { return GetFileAttributes(path) == FILE_ATTRIBUTE_DIRECTORY; }

int MYGETARG(char* out, const char* cmdLine, int n) {
  out[0] = 0;
  if (!cmdLine || n <= 0) return 0;
  const char* p = cmdLine;
  for (int word = 1;; ++word) {
    while (*p == ' ') ++p;
    if (!*p) return 0;
    // One word: up to a blank outside double quotes; the quotes are dropped.
    size_t length = 0;
    bool quoted = false;
    while (*p && (quoted || *p != ' ')) {
      if (*p == '"') {
        quoted = !quoted;
      } else if (word == n && length + 1 < static_cast<size_t>(MAX_PATH_BYTES)) {
        out[length++] = *p;
      }
      ++p;
    }
    if (word == n) {
      out[length] = 0;
      return static_cast<BYTE>(out[0]);
    }
  }
}
