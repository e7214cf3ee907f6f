// Xvfb on a free display with openbox on it, for tests of windows under a
// real window manager: started on request and ended with this process.
#include "wm_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace wmtest {

namespace {

constexpr auto kWindowManagerWait = std::chrono::seconds(10);
constexpr auto kPollStep = std::chrono::milliseconds(10);

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Starts program with args; it gets SIGTERM when this process ends. The
// child's stdout and stderr go to /dev/null, except fd keepFd.
pid_t Start(const std::string& program, std::initializer_list<const char*> args, int keepFd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 1);
  dup2(null, 2);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) close(fd);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Xvfb on a display it chooses itself; the display's name, or empty.
std::string StartServer(const std::string& xvfb) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  std::string fd = std::to_string(pipeFds[1]);
  Start(xvfb, {"-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        pipeFds[1]);
  close(pipeFds[1]);
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  return number.empty() ? std::string() : ":" + number;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The frame extents the window manager has set on w: left, right, top, bottom.
bool FrameExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extents, uint32_t out[4]) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  bool found = reply != nullptr && xcb_get_property_value_length(reply) == 16;
  if (found) std::memcpy(out, xcb_get_property_value(reply), 16);
  std::free(reply);
  return found;
}

// Waits until the window manager frames windows with a title bar: openbox
// announces itself before its theme is loaded and answers the frame
// request with a bare border until then.
bool WaitForWindowManager(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  bool ready = false;
  auto deadline = std::chrono::steady_clock::now() + kWindowManagerWait;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    xcb_delete_property(c, probe, extents);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    std::this_thread::sleep_for(kPollStep);
    uint32_t sides[4];
    ready = FrameExtents(c, probe, extents, sides) && sides[2] > sides[0];
  }
  xcb_destroy_window(c, probe);
  xcb_disconnect(c);
  return ready;
}

}  // namespace

bool StartXvfbWithOpenbox(std::string* skipReason, std::string* failure) {
  std::string xvfb = FindProgram("Xvfb"), openbox = FindProgram("openbox");
  if (xvfb.empty() || openbox.empty()) {
    *skipReason = "needs Xvfb and openbox (scripts/setup.sh installs them)";
    return false;
  }
  std::string display = StartServer(xvfb);
  if (display.empty()) {
    *failure = "Xvfb did not start";
    return false;
  }
  setenv("DISPLAY", display.c_str(), 1);
  Start(openbox, {});
  if (!WaitForWindowManager(display)) {
    *failure = "openbox did not start on " + display;
    return false;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

bool Xdotool(std::vector<std::string> words) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv = {const_cast<char*>("xdotool")};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp("xdotool", argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace wmtest
