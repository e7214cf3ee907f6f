/*
 * Passes a path between two running programs and builds the command line that starts one from the
 * other. The starting side turns its argument into an absolute path, copies that into a global
 * block and sends the block's handle to the window it found; the receiving side unpacks and frees
 * it. Paths that do not fit become empty rather than shortened, so an empty result has to be read
 * as "no path".
 */
#include "program_link.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "brisa.h"
#include "host.h"

namespace {

// At most length bytes of text without one pair of surrounding quotes; a
// path too long for out leaves it empty (cut short it would name another
// file).
void Unquote(const char* text, size_t length, char* out) {
  // The length test keeps a lone quote as it is and stops the subtraction from wrapping below
  // zero.
  if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
    ++text;
    length -= 2;
  }
  if (length >= MAX_PATH_BYTES) length = 0;
  std::memcpy(out, text, length);
  out[length] = 0;
}

int AppendBlank(char* out, int size) {
  int used = lstrlen(out);
  if (used + 1 >= size) return 0;
  lstrcpy(out + used, " ");
  return 1;
}

// Appends word in double quotes; 0 when it does not fit or holds a quote.
int AppendQuoted(char* out, int size, const char* word) {
  int used = lstrlen(out), length = lstrlen(word);
  for (int i = 0; i < length; ++i)
    if (word[i] == '"') return 0;
  if (used + length + 3 >= size) return 0;
  // The opening quote overwrites the old NUL; the copy after it ends the string again.
  out[used] = '"';
  lstrcpy(out + used + 1, word);
  lstrcpy(out + used + 1 + length, "\"");
  return 1;
}

}  // namespace

void CommandLinePath(const char* text, char* out) {
  char path[MAX_PATH_BYTES];
  Unquote(text, std::strlen(text), path);
  out[0] = 0;
  if (path[0] == '/' || path[0] == 0) {
    lstrcpy(out, path);
    return;
  }
  char cwd[4096];
  std::string here;
  // The working directory is converted so that both halves of the joined path share one encoding;
  // on failure out stays empty.
  if (!getcwd(cwd, sizeof cwd) || !host::Cp932FromUtf8(cwd, here)) return;
  std::string whole = here + "/" + path;
  if (whole.size() < MAX_PATH_BYTES) lstrcpy(out, whole.c_str());
}

int HandOverToRunningInstance(const char* className, UINT message, const char* cmdLine) {
  HWND running = FindWindow(className, nullptr);
  if (!running) return 0;
  char path[MAX_PATH_BYTES];
  CommandLinePath(cmdLine, path);
  int length = lstrlen(path);
  // Still 1, since the caller asks whether an instance runs, not whether a path was sent.
  if (length == 0) return 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length) + 1);
  char* text = static_cast<char*>(GlobalLock(block));
  if (!text) {
    if (block) GlobalFree(block);
    return 1;
  }
  lstrcpy(text, path);
  GlobalUnlock(block);
  // From here the block belongs to the receiver, so it is neither freed nor touched again.
  SendMessage(running, message, 0, MAKELPARAM(block, 0));
  return 1;
}

void TakeHandedOverPath(HGLOBAL block, char* out) {
  out[0] = 0;
  const char* text = static_cast<const char*>(GlobalLock(block));
  if (!text) return;
  DWORD size = GlobalSize(block);
  // The search is bounded by the block's size, so text without a NUL ends at the block's end.
  const void* nul = std::memchr(text, 0, size);
  Unquote(text, nul ? static_cast<const char*>(nul) - text : size, out);
  GlobalUnlock(block);
  GlobalFree(block);
}

int ProgramCommandLine(char* out, int size, const char* beside, const char* name,
                       const char* file) {
  char program[MAX_PATH_BYTES];
  MYMAKEPATH(program, beside, nullptr, nullptr, name, "");
  out[0] = 0;
  if (program[0] && AppendQuoted(out, size, program) && AppendBlank(out, size) &&
      AppendQuoted(out, size, file))
    return 1;
  // A later step may fail after the program's name was appended, so the partial line is cleared.
  out[0] = 0;
  return 0;
}
