// Shared libraries loaded by path (the decoder plug-ins) behind module
// handles, and the platform's version number.
#include <dlfcn.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host.h"
#include "shell_exec.h"

namespace {

// Module handles start well above the error codes and the program's own
// instance handle; one slot per library, reused after the last FreeLibrary.
constexpr HINSTANCE kFirstModule = 0x0200;
constexpr size_t kMaxModules = 256;

struct Library {
  void* handle = nullptr;  // null: free slot
  int references = 0;
};

std::vector<Library>& Libraries() {
  static std::vector<Library> list;
  return list;
}

Library* Find(HINSTANCE module) {
  std::vector<Library>& list = Libraries();
  if (module < kFirstModule || static_cast<size_t>(module - kFirstModule) >= list.size()) return nullptr;
  Library& lib = list[module - kFirstModule];
  return lib.handle ? &lib : nullptr;
}

}  // namespace

// LoadLibrary
HINSTANCE LoadLibrary(const char* path) {
  std::string hostPath;
  if (!path || !*path || !host::ResolvePath(path, hostPath)) return kErrorFileNotFound;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return kErrorFileNotFound;
  if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
  // dlopen searches the library path for a name without "/"; the path named
  // here is a file, so it is always opened as one.
  if (hostPath.find('/') == std::string::npos) hostPath = "./" + hostPath;
  void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return kErrorBadFormat;
  std::vector<Library>& list = Libraries();
  size_t freeSlot = list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].handle == handle) {
      // dlopen counted this load too; FreeLibrary balances one per reference.
      ++list[i].references;
      return static_cast<HINSTANCE>(kFirstModule + i);
    }
    if (!list[i].handle && freeSlot == list.size()) freeSlot = i;
  }
  if (freeSlot == list.size()) {
    if (list.size() >= kMaxModules) {
      dlclose(handle);
      return kErrorOutOfMemory;
    }
    list.push_back({});
  }
  list[freeSlot] = {handle, 1};
  return static_cast<HINSTANCE>(kFirstModule + freeSlot);
}

// GetProcAddress
FARPROC GetProcAddress(HINSTANCE module, const char* name) {
  Library* lib = Find(module);
  if (!lib || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(lib->handle, name));
}

// FreeLibrary
void FreeLibrary(HINSTANCE module) {
  Library* lib = Find(module);
  if (!lib) return;
  dlclose(lib->handle);
  if (--lib->references == 0) lib->handle = nullptr;
}

// GetVersion: 3.10.
DWORD GetVersion() {
  constexpr BYTE kMajor = 3, kMinor = 10;
  return static_cast<DWORD>(kMajor | (kMinor << 8));
}
