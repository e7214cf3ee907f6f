// Started by the hand-over tests as the other instance.
//
//   helper OUT CLASS MESSAGE TEXT   finds the window of CLASS in the test's
//       process, sends it a global block holding TEXT and writes
//       "<IsWindow of the proxy> <result>" into OUT ("none": not found)
//   helper OUT CLASS serve          makes a window of CLASS, serves the
//       link until one hand-over arrived (10 s at most), writes the text it
//       got into OUT and ends
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform.h"
#include "user/instance_link.h"

namespace {

struct Host : user::InstanceLinkHost {
  void Watch(int fd) override { fds.insert(fd); }
  void Unwatch(int fd) override { fds.erase(fd); }
  std::set<int> fds;
};

std::string gText;
bool gDone = false;

LRESULT ServeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER + 102) return DefWindowProc(hwnd, message, wParam, lParam);
  HGLOBAL block = LOWORD(static_cast<DWORD>(lParam));
  gText = static_cast<const char*>(GlobalLock(block));
  GlobalUnlock(block);
  GlobalFree(block);
  gDone = true;
  return 555;
}

bool WriteReport(const char* path, const std::string& report) {
  std::string temp = std::string(path) + ".part";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  std::fputs(report.c_str(), f);
  std::fclose(f);
  return std::rename(temp.c_str(), path) == 0;
}

int Serve(const char* out, const char* className) {
  static Host host;
  user::InstallInstanceLinkHost(&host);
  WNDCLASS wc = {};
  wc.lpfnWndProc = ServeProc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  if (!CreateWindow(className, "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, GetProgramInstance(),
                    nullptr))
    return 1;
  for (int i = 0; i < 1000 && !gDone; ++i) {
    user::SyncInstanceLink();
    std::vector<pollfd> watched;
    for (int fd : host.fds) watched.push_back({fd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), 10) > 0)
      for (const pollfd& p : watched)
        if (p.revents) user::ServiceInstanceLink(p.fd);
  }
  return WriteReport(out, gText) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[3], "serve") == 0) return Serve(argv[1], argv[2]);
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
  return WriteReport(argv[1], report) ? 0 : 1;
}
