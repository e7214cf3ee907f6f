// Started by the hand-over tests as the second instance: finds the window
// of a class in the test's process, sends it a global block holding a
// string and writes what it saw into the file named by the first argument:
// "<IsWindow of the proxy> <result>", or "none" when nothing was found.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const char* className = argv[2];
  UINT message = static_cast<UINT>(std::atoi(argv[3]));
  const char* text = argv[4];
  std::string report = "none";
  if (HWND window = FindWindow(className, nullptr)) {
    BOOL alive = IsWindow(window);
    size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    LRESULT result = SendMessage(window, message, 7, MAKELONG(block, 0x1234));
    GlobalFree(block);  // the receiver got a block of its own
    report = std::to_string(alive) + " " + std::to_string(result);
  }
  std::string temp = std::string(argv[1]) + ".part";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 1;
  std::fputs(report.c_str(), f);
  std::fclose(f);
  return std::rename(temp.c_str(), argv[1]) == 0 ? 0 : 1;
}
