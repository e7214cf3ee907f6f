// CP932 paths onto the host file system. The system lower-cases every path
// it composes, while host names keep their case; a component that does not
// exist under its exact name is therefore found without regard to ASCII
// case, as DOS did. (In UTF-8 every byte of a non-ASCII character is 0x80 or
// above, so folding ASCII bytes never touches a double-byte character.)
// A path that runs on into an archive file names a member, which has no
// host path: it does not resolve, so nothing can be created inside one.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "archive_files.h"
#include "host.h"
#include "kernel.h"

namespace host {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t n = a.size();
  if (std::strlen(b) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of dir whose name equals name without regard to case; the
// smallest such name when there are several, so the choice is stable.
bool FindEntry(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringAsciiCase(name, e->d_name) && (!any || found > e->d_name)) {
      found = e->d_name;
      any = true;
    }
  }
  closedir(d);
  return any;
}

}  // namespace

bool ResolvePath(const char* path, std::string& hostPath) {
  if (!path || std::strlen(path) >= static_cast<size_t>(MAX_PATH_BYTES)) return false;
  std::string utf8;
  if (!Utf8FromCp932(path, utf8) || utf8.empty()) return false;
  if (Exists(utf8)) {
    hostPath = utf8;
    return true;
  }
  // Walk the components; once one is missing the rest stay as given.
  std::string result = utf8[0] == '/' ? "" : ".";
  bool resolving = true;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t end = utf8.find('/', pos);
    if (end == std::string::npos) end = utf8.size();
    std::string component = utf8.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    std::string candidate = result + "/" + component;
    if (resolving && !Exists(candidate)) {
      if (archives::IsArchiveFile(result)) return false;  // a member has no host path
      std::string found;
      if (component != "." && component != ".." && FindEntry(result, component, found))
        candidate = result + "/" + found;
      else
        resolving = false;
    }
    result = candidate;
  }
  if (utf8[0] != '/') result.erase(0, 2);  // drop the "./" the walk started from
  if (utf8.back() == '/') result += '/';
  hostPath = result.empty() ? utf8 : result;
  return true;
}

bool EntryNameToCp932(const std::string& hostName, std::string& cp932Name) {
  std::string converted, back;
  // A name that does not come back unchanged (U+00A5 becomes 0x5C, say)
  // could not be opened again under its CP932 form.
  if (!Cp932FromUtf8(hostName, converted) || !Utf8FromCp932(converted, back) || back != hostName)
    return false;
  cp932Name = converted;
  return true;
}

}  // namespace host
