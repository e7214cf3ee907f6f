// The record of shown texts (user_core.h): one line per text, appended to
// the file KOVA_SHOWN_TEXTS names, so that a test that starts a program can
// read what it shows without reading pixels.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host.h"
#include "user/user_core.h"

namespace user {

void NoteShownText(const char* kind, const char* text) {
  static const char* const file = std::getenv("KOVA_SHOWN_TEXTS");
  if (file == nullptr || *file == 0 || text == nullptr) return;
  std::string utf8;
  if (!host::Utf8FromCp932(text, utf8)) utf8 = text;
  std::string line = std::string(kind) + "\t";
  for (char c : utf8) line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
  line += '\n';
  // One write of a whole line to a file opened for appending: lines of
  // several programs sharing the file stay whole.
  int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

void NoteShownMenu(HMENU menu) {
  Menu* m = GetMenuRecord(menu);
  if (m == nullptr) return;
  for (const MenuEntry& item : m->items) {
    if (item.flags & MF_SEPARATOR) continue;
    NoteShownText("menu", item.text.c_str());
    if (item.flags & MF_POPUP) NoteShownMenu(static_cast<HMENU>(item.id));
  }
}

}  // namespace user
