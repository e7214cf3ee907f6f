// The filer's tests share: a folder of fake pictures the fake decoder
// plug-in reads, a settings file of their own, a filer window on the null
// driver, and a text rasterizer that records what the cells draw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisa.h"
#include "desktop_section.h"
#include "file_answer_host.h"
#include "filer_resources.h"
#include "filer_window.h"
#include "settings.h"
#include "gdi/gdi_objects.h"
#include "image_loader.h"
#include "test_support.h"
#include "thumbnail_decoder.h"
#include "user/headless_desktop.h"

namespace filertest {

struct DrawnText {
  std::string text;
  int x, y;
  COLORREF color;
};

inline std::vector<DrawnText>& Drawn() {
  static std::vector<DrawnText> drawn;
  return drawn;
}
inline bool RecordDraw(const TextRequest& r) {
  Drawn().push_back({std::string(r.text, r.count), r.x, r.y, r.textColor});
  return true;
}
inline bool Measure(const TextRequest& r, SIZE* size) {
  size->cx = static_cast<int16_t>(r.count * 6);
  size->cy = 12;
  return true;
}
inline bool Metrics(const LOGFONT&, TEXTMETRIC* m) {
  *m = {};
  m->tmHeight = 12;
  m->tmAscent = 10;
  m->tmDescent = 2;
  m->tmAveCharWidth = 6;
  return true;
}
inline const TextRasterizer kRecorder = {RecordDraw, Measure, Metrics};

// The fake decoder's pixel at (x, y) as a COLORREF.
inline COLORREF FakeColor(int x, int y) {
  return RGB(static_cast<BYTE>(x ^ y), static_cast<BYTE>(x * y), static_cast<BYTE>(x * 5 + y * 3));
}

// The answering file dialog host, installed while it exists.
struct DialogAnswer : test::FileAnswerHost {
  DialogAnswer() { test::ReplaceSection(&user::DesktopHost::dialogs, this); }
  ~DialogAnswer() override { test::ReplaceSection(&user::DesktopHost::dialogs, nullptr); }
};

class FilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterResources(FilerResources());
    test::ReplaceSection(&user::DesktopHost::text, &kRecorder);
    Drawn().clear();
    dir = test::ScratchDir("pictures");
    settings = test::ScratchDir("settings");
    FilerState& state = TheFilerState();
    state = FilerState{};
    lstrcpy(state.iniPath, (settings + "/kova.ini").c_str());
    Setting("DecKovaPath", KOVA_FAKE_DECODER);
  }
  void TearDown() override {
    delete window;
    window = nullptr;
    Drain();
    test::ReplaceSection(&user::DesktopHost::text, nullptr);
  }

  void Setting(const char* key, const std::string& value) {
    WritePrivateProfileString(kFilerSection, key, value.c_str(), TheFilerState().iniPath);
  }
  std::string ReadSetting(const char* key) {
    char out[MAX_PATH_BYTES];
    GetPrivateProfileString(kFilerSection, key, "", out, sizeof out, TheFilerState().iniPath);
    return out;
  }
  // A picture of the fake decoder in the pictures folder.
  void Picture(const std::string& name, int width, int height,
               const std::string& delivery = "bands") {
    std::string text =
        "FAKE " + std::to_string(width) + " " + std::to_string(height) + " " + delivery + "\n";
    test::WriteBytes(dir + "/" + name, test::Bytes(text.begin(), text.end()));
  }
  void Pictures(int count, const std::string& ext = ".mag") {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%02d%s", i, ext.c_str());
      Picture(name, 64, 48);
    }
  }
  // Makes and shows the filer for path, as the program does.
  FilerWindow& Open(const std::string& path) {
    window = new FilerWindow(path.c_str());
    window->Create(SW_SHOW);
    Drain();
    return *window;
  }
  // Sizes the window so that its client area is cx x cy; the filer then
  // snaps it to whole cells.
  void SetClient(int cx, int cy) {
    RECT w, c;
    GetWindowRect(window->hwnd, &w);
    GetClientRect(window->hwnd, &c);
    MoveWindow(window->hwnd, w.left, w.top, cx + (w.right - w.left) - c.right,
               cy + (w.bottom - w.top) - c.bottom, TRUE);
    Drain();
  }
  RECT Client() {
    RECT c;
    GetClientRect(window->hwnd, &c);
    return c;
  }
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  // One millisecond passes: the background timer's tick is handled.
  void Tick() {
    user::TheNullDriver().AdvanceClock(1);
    Drain();
  }
  int Thumbnails() {
    int n = 0;
    for (int p = 0; p < window->List().count; ++p) n += EntryAt(window->List(), p)->thumbnail != 0;
    return n;
  }
  // Client point of the middle of a cell.
  LPARAM CellPoint(int cell) {
    return MAKELPARAM(static_cast<WORD>((cell % window->Columns()) * 137 + 60),
                      static_cast<WORD>((cell / window->Columns()) * 121 + 60));
  }
  // The full path the filer composes for list position p.
  std::string PathAt(int p) {
    char out[MAX_PATH_BYTES];
    const char* path = window->FullPath(p, out);
    return path ? path : "";
  }
  // The pattern the filer shows for a picture of the pictures folder.
  std::string PatternOf(const std::string& ext) { return dir + "/*" + ext; }

  std::string dir, settings;
  FilerWindow* window = nullptr;
};

// The colour of pixel (x, y) of a decoded picture.
inline COLORREF ColourOf(const DibImage& image, int x, int y) {
  const RGBQUAD& q = image.colors[image.bits[static_cast<size_t>(y) * image.stride + x]];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The thumbnail is the picture at path as the system's decoders read it,
// scaled to the thumbnail's size by nearest neighbour: its size and every
// pixel.
inline void ExpectThumbnailOf(HBITMAP thumbnail, const char* path) {
  HDC wing = WinGCreateDC();
  DibImage picture{};
  ASSERT_NE(LoadImageByExtension(path, wing, &picture), kLoadFailed) << path;
  int tw, th;
  ASSERT_EQ(ThumbnailSize(picture.width, picture.height, &tw, &th), 1);
  BITMAP bm = {};
  GetObject(thumbnail, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, tw);
  EXPECT_EQ(bm.bmHeight, th);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, thumbnail);
  int wrong = 0;
  for (int i = 0; i < th; ++i)
    for (int j = 0; j < tw; ++j) {
      const int sx = tw == 1 ? 0 : (picture.width - 1) * j / (tw - 1);
      const int sy = th == 1 ? 0 : (picture.height - 1) * i / (th - 1);
      wrong += GetPixel(dc, j, i) != ColourOf(picture, sx, sy);
    }
  EXPECT_EQ(wrong, 0) << path;
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDibImage(&picture);
  DeleteDC(wing);
}

}  // namespace filertest
