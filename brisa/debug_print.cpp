// The debugging printf and the library's entry and exit procedures.
#include <cstdarg>
#include <vector>

#include "brisa.h"
#include "dialogs.h"

int WPRINTF(const char* format, ...) {
  std::vector<char> text(kFormatBufferBytes);
  va_list args;
  va_start(args, format);
  int length = wvsprintf(text.data(), format ? format : "", args);
  va_end(args);
  MessageBox(0, text.data(), "wprintf", MB_OK);
  return length;
}

// The shared object needs no set-up: its data is initialised by the loader
// and nothing is locked. Both stay for callers that name them.
int LibMain(HINSTANCE, WORD, WORD, char*) { return 1; }

int WEP(int) { return 1; }
