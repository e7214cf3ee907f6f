// The viewer's main window with the save dialog's template, a dialog host
// that answers the file dialog and notes the message boxes, and the input
// helpers the steps inside the dialog use.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop_section.h"
#include "save_dialog.h"
#include "user/driver.h"
#include "user/headless_desktop.h"
#include "viewer_fixture.h"

namespace test {

inline void Click(HWND control) {
  user::OnMouse(control, user::MouseAction::kLeftDown, 2, 2, MK_LBUTTON);
  user::OnMouse(control, user::MouseAction::kLeftUp, 2, 2, 0);
}

inline void Key(HWND hwnd, int vk, WORD ch) {
  user::OnKey(hwnd, true, vk, ch, false);
  user::OnKey(hwnd, false, vk, 0, false);
}

// As if the user typed text into the edit (an edit's own rules apply).
inline void Type(HWND dialog, int id, const char* text) {
  user::OnControlTextEdited(GetDlgItem(dialog, id), text);
}

inline std::string ItemText(HWND dialog, int id) {
  char text[1024];
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// The lead's headless viewer with the save dialog's template, the answering
// dialog host and an empty clipboard.
class ShownPictureTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    RegisterDialogs(std::span(&kSaveDialogTemplate, 1));
    test::ReplaceSection(&user::DesktopHost::dialogs, &host);
    user::TheClipboardHost().Clear();
    dc = WinGCreateDC();
  }
  void TearDown() override {
    ViewerTest::TearDown();
    DeleteDC(dc);
    test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
    user::TheClipboardHost().Clear();
  }

  // Runs command with steps acting inside the dialog it opens.
  void WithDialog(const std::function<void()>& command, DialogSteps steps) {
    RunWithDialog(window->hwnd, command, std::move(steps));
  }

  // The message boxes shown since the last call.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts;
    for (const user::NullDialogHost::Box& b : host.boxes) texts.push_back(b.text);
    host.boxes.clear();
    return texts;
  }

  // The names of the files in the picture folder, the settings file aside.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename() != "kova.ini") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  FileAnswerHost host;
  HDC dc = 0;  // for reading the saved files back
};

}  // namespace test
