// A dialog host for tests that answers every file dialog with a fixed path
// (empty: cancel) and keeps the request, and Yes/No questions with yesNo
// (0: the default button); message boxes are kept by the null host's list.
#pragma once

#include <string>

#include "user/headless_desktop.h"

namespace test {

struct FileAnswerHost : user::NullDialogHost {
  std::string answer;
  user::FileRequest seen;
  int asked = 0;
  int yesNo = 0;
  int MessageBox(HWND owner, const char* text, const char* caption, UINT style) override {
    int button = NullDialogHost::MessageBox(owner, text, caption, style);
    return yesNo && (style & kMessageBoxButtonsMask) == MB_YESNO ? yesNo : button;
  }
  bool ChooseFile(const user::FileRequest& request, std::string* path) override {
    seen = request;
    ++asked;
    if (answer.empty()) return false;
    *path = answer;
    return true;
  }
};

}  // namespace test
