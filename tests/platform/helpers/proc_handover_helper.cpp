// Started by the hand-over tests as the other instance.
//
//   helper OUT CLASS MESSAGE TEXT   finds the window of CLASS in the test's
//       process, sends it a global block holding TEXT and writes
//       "<IsWindow of the proxy> <result>" into OUT ("none": not found)
//   helper OUT CLASS serve          makes a window of CLASS, serves the
//       link until one hand-over arrived (10 s at most), writes the text it
//       got into OUT and ends
//   helper OUT CLASS race TEXT N    starts as a program does: hands TEXT
//       over when a window of CLASS runs ("sent <result>" into OUT); else,
//       a while later (a start that reads its settings first), makes the
//       window and serves until it holds N texts, its own first, which go
//       into OUT one a line
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform.h"
#include "user/desktop.h"
#include "user/instance_link.h"

namespace {

struct Host : user::InstanceLinkHost {
  void Watch(int fd) override { fds.insert(fd); }
  void Unwatch(int fd) override { fds.erase(fd); }
  std::set<int> fds;
};

std::vector<std::string> gTexts;

LRESULT ServeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER + 102) return DefWindowProc(hwnd, message, wParam, lParam);
  HGLOBAL block = LOWORD(static_cast<DWORD>(lParam));
  gTexts.push_back(static_cast<const char*>(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalFree(block);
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

Host gHost;

// Makes a window of className and serves the link until count texts are
// there (10 s at most); they go into out, one a line.
int Serve(const char* out, const char* className, size_t count) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = ServeProc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  if (!CreateWindow(className, "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, GetProgramInstance(),
                    nullptr))
    return 1;
  for (int i = 0; i < 1000 && gTexts.size() < count; ++i) {
    user::SyncInstanceLink();
    std::vector<pollfd> watched;
    for (int fd : gHost.fds) watched.push_back({fd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), 10) > 0)
      for (const pollfd& p : watched)
        if (p.revents) user::ServiceInstanceLink(p.fd);
  }
  std::string report;
  for (const std::string& t : gTexts) report += (report.empty() ? "" : "\n") + t;
  return WriteReport(out, report) ? 0 : 1;
}

// Sends text in a global block; the result as "<IsWindow> <result>".
std::string HandOver(HWND window, UINT message, const char* text) {
  BOOL alive = IsWindow(window);
  size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  std::memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  LRESULT result = SendMessage(window, message, 7, MAKELONG(block, 0x1234));
  GlobalFree(block);  // the receiver got a block of its own
  return std::to_string(alive) + " " + std::to_string(result);
}

int Race(const char* out, const char* className, const char* text, size_t count) {
  if (HWND window = FindWindow(className, nullptr))
    return WriteReport(out, "sent " + HandOver(window, WM_USER + 102, text)) ? 0 : 1;
  usleep(300000);
  gTexts.push_back(text);
  return Serve(out, className, count);
}

}  // namespace

int main(int argc, char** argv) {
  // As the programs' drivers do, before anything else.
  user::InstallDesktop({.instanceLink = &gHost});
  if (argc == 4 && std::strcmp(argv[3], "serve") == 0) return Serve(argv[1], argv[2], 1);
  if (argc == 6 && std::strcmp(argv[3], "race") == 0)
    return Race(argv[1], argv[2], argv[4], static_cast<size_t>(std::atoi(argv[5])));
  if (argc < 5) return 2;
  std::string report = "none";
  if (HWND window = FindWindow(argv[2], nullptr))
    report = HandOver(window, static_cast<UINT>(std::atoi(argv[3])), argv[4]);
  return WriteReport(argv[1], report) ? 0 : 1;
}
