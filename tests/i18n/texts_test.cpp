// Every text of the viewer and the filer in the process's language: each
// Japanese text of the sources has its English translation, the menus and
// dialogs show the language's texts (Japanese byte for byte), mnemonics stay
// unique within each menu and dialog, and every control's text fits its box.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive_maker.h"
#include "archive_start.h"
#include "failure_texts.h"
#include "filer_resources.h"
#include "host.h"
#include "platform.h"
#include "settings_dialogs.h"
#include "viewer_app.h"
#include "viewer_resources.h"
#include "zoom.h"

namespace {

bool English() { return !SpeaksJapanese(); }

// No Japanese in text (CP932); the heading mark "●" is shared by both languages.
bool Ascii(std::string text) {
  const std::string mark = "●";
  for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The string literals of a C++ source (UTF-8), adjacent ones joined, each
// cut at its \0s; comments and character literals skipped.
std::vector<std::string> Literals(const std::string& src) {
  std::vector<std::string> out;
  bool joining = false;
  for (size_t i = 0; i < src.size();) {
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2) + 2;
      continue;
    }
    char c = src[i];
    if (c == '\'') {
      size_t j = i + 1;
      while (j < src.size() && src[j] != '\'') j += src[j] == '\\' ? 2 : 1;
      i = j + 1;
      joining = false;
      continue;
    }
    if (c == '"') {
      std::string s;
      size_t j = i + 1;
      for (; j < src.size() && src[j] != '"'; ++j) {
        if (src[j] != '\\') {
          s += src[j];
          continue;
        }
        char e = src[++j];
        s += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
      }
      i = j + 1;
      if (joining)
        out.back() += s;
      else
        out.push_back(s);
      joining = true;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) joining = false;
    ++i;
  }
  return out;
}

// The Japanese texts of the programs' sources (UTF-8), as po/kova.pot
// gathers them (scripts/update-po.sh).
std::vector<std::string> JapaneseTexts() {
  namespace fs = std::filesystem;
  std::vector<std::string> texts;
  std::vector<fs::path> files = {fs::path(KOVA_SOURCE_DIR) / "tools/convert.cpp"};
  for (const char* folder : {"viewer", "filer", "display", "brisa", "platform/user", "decoders", "program"})
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KOVA_SOURCE_DIR) / folder))
      if (e.path().extension() == ".cpp" || e.path().extension() == ".h") files.push_back(e.path());
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::stringstream src;
    src << in.rdbuf();
    for (const std::string& literal : Literals(src.str())) {
      std::istringstream pieces(literal);
      for (std::string piece; std::getline(pieces, piece, '\0');)
        if (!Ascii(piece)) texts.push_back(piece);
    }
  }
  return texts;
}

// Texts in the sources that are not the programs' words: font names, the
// ellipsis of a cut name, the author a converted file gets.
const std::set<std::string> kNotWords = {"ＭＳ ゴシック", "ＭＳ Ｐ明朝", "ＭＳ 明朝", "…", " >謎<"};

std::string Cp932(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(host::Cp932FromUtf8(utf8, out)) << utf8;
  return out;
}

TEST(Texts, EveryJapaneseTextOfTheSourcesIsInTheEnglishCatalogue) {
  if (!English()) GTEST_SKIP() << "the English run checks the catalogue";
  std::vector<std::string> texts = JapaneseTexts();
  ASSERT_GT(texts.size(), 100u);
  for (const std::string& text : texts) {
    std::string japanese = Cp932(text);
    if (kNotWords.count(japanese)) continue;
    const char* english = Tr(japanese.c_str());
    EXPECT_NE(std::string(english), japanese) << "no English for \"" << text << "\" (po/en.po)";
    EXPECT_TRUE(Ascii(english)) << text;
  }
}

// The viewer's and the filer's own tests drive their windows through every
// path they know: run in English with the platform's record of shown texts
// (KOVA_SHOWN_TEXTS), no title, text, menu item or message box may hold a
// piece of a Japanese text of the sources (the parts between its % fields).
// The pictures' own words and the names (the tests' data) are no such
// pieces. The tests themselves fail where they expect Japanese; only the
// record counts. TestEnvironment starts a Japanese CTest of its own.
TEST(Texts, TheViewersAndTheFilersTestsShowNoJapaneseWordsInEnglish) {
  if (!English()) GTEST_SKIP() << "the English run checks the shown texts";
  std::set<std::string> pieces;
  for (const std::string& text : JapaneseTexts()) {
    if (kNotWords.count(Cp932(text))) continue;
    std::string piece;
    for (size_t i = 0; i <= text.size(); ++i) {
      const bool field = i < text.size() && text[i] == '%';
      if (i < text.size() && !field) {
        piece += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
        continue;
      }
      if (piece.size() > 3 && !Ascii(piece)) pieces.insert(piece);  // more than one character
      piece.clear();
      if (field) i = text.find_first_of("sdicxX", i + 1);
      if (i == std::string::npos) break;
    }
  }
  ASSERT_GT(pieces.size(), 100u);
  const std::string dir = test::ScratchDir("shown_texts");
  for (const char* program : {KOVA_VIEWER_TESTS, KOVA_FILER_TESTS}) {
    SCOPED_TRACE(program);
    const std::string record = dir + "/shown.txt";
    std::remove(record.c_str());
    ASSERT_EQ(system(("mkdir -p -m 700 " + dir + "/runtime").c_str()), 0);
    const std::string command = "env KOVA_LANG=en KOVA_SHOWN_TEXTS=" + record + " HOME=" + dir +
                                " XDG_CONFIG_HOME=" + dir + " KOVA_INI=" + dir + "/kova.ini" +
                                " XDG_RUNTIME_DIR=" + dir + "/runtime timeout 300 " + program +
                                " --gtest_filter=-TestEnvironment.* >/dev/null 2>&1";
    EXPECT_NE(system(command.c_str()), -1);
    std::ifstream in(record);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
      if (Ascii(line)) continue;
      for (const std::string& piece : pieces)
        EXPECT_EQ(line.find(piece), std::string::npos) << "Japanese \"" << piece << "\" shown: " << line;
    }
    EXPECT_GT(lines, 100);
  }
}

// ---- Menus -------------------------------------------------------------------------

// The mnemonic of a menu or control text: the letter after '&' ("&&" is an
// ampersand), upper-cased; 0 without one.
char Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return 0;
}

// Checks one loaded menu against its resource items, and its popups.
void CheckMenu(HMENU menu, const MenuItemResource* items, size_t count, const std::string& where) {
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(count)) << where;
  std::set<char> mnemonics;
  for (size_t i = 0; i < count; ++i) {
    const MenuItemResource& r = items[i];
    if (r.flags & MF_SEPARATOR) continue;
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (English()) {
      EXPECT_STREQ(text, Tr(r.text)) << where;
      EXPECT_TRUE(Ascii(text)) << where << ": " << text;
    } else {
      EXPECT_STREQ(text, r.text) << where;  // byte for byte
    }
    if (char m = Mnemonic(text)) {
      EXPECT_TRUE(mnemonics.insert(m).second) << where << ": &" << m << " twice";
    }
    if (r.flags & MF_POPUP) CheckMenu(GetSubMenu(menu, static_cast<int>(i)), r.items, r.itemCount, where + "/" + text);
  }
}

TEST(Texts, TheViewersMenusShowTheLanguagesTextsWithUniqueMnemonics) {
  ResourceTable saved = ProgramResources();
  RegisterResources(ViewerResources());
  const MenuResource& bar = ViewerResources().menus[0];
  HMENU menu = LoadMenu(GetProgramInstance(), bar.name);
  ASSERT_NE(menu, 0);
  CheckMenu(menu, bar.items, bar.itemCount, "menu bar");
  DestroyMenu(menu);
  RegisterResources(saved);
}

TEST(Texts, TheFilersMenusShowTheLanguagesTextsWithUniqueMnemonics) {
  ResourceTable saved = ProgramResources();
  RegisterResources(FilerResources());
  const MenuResource& bar = FilerResources().menus[0];
  HMENU menu = LoadMenu(GetProgramInstance(), bar.name);
  ASSERT_NE(menu, 0);
  CheckMenu(menu, bar.items, bar.itemCount, "filer's menu bar");
  DestroyMenu(menu);
  RegisterResources(saved);
}

TEST(Texts, TheSystemMenuShowsTheLanguagesTextsWithUniqueMnemonics) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "I18nTestWindow";
  RegisterClass(&wc);
  HWND w = CreateWindow("I18nTestWindow", "Kova", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0,
                        nullptr);
  ASSERT_NE(w, 0);
  HMENU menu = GetSystemMenu(w, FALSE);
  std::set<char> mnemonics;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    if (!GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION)) continue;
    EXPECT_EQ(Ascii(text), English()) << text;
    char m = Mnemonic(text);
    EXPECT_NE(m, 0) << text;
    EXPECT_TRUE(mnemonics.insert(m).second) << text;
  }
  DestroyWindow(w);
}

// ---- Dialogs ------------------------------------------------------------------------

HFONT TemplateFont(const DialogResource& d) {
  if (!(d.style & DS_SETFONT) || !d.fontFace) return 0;
  LOGFONT lf = {};
  lf.lfHeight = static_cast<int16_t>((d.pointSize * 96 + 36) / 72);
  lf.lfWeight = FW_NORMAL;
  std::strncpy(lf.lfFaceName, d.fontFace, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// Room a control's text leaves beside it: the check mark or radio circle,
// a button's frame, a group box's corners.
int Margin(const DialogItemResource& item) {
  if (std::strcmp(item.className, "BUTTON") != 0) return 0;
  switch (item.style & kButtonTypeMask) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return 18;
    case BS_GROUPBOX: return 16;
    default: return 8;
  }
}

// Texts the dialogs put into their controls when they open.
struct SetText {
  const char* dialog;
  int id;
  const char* text;
};
const SetText kSetTexts[] = {
    {"DLG_ABOUT", kAboutTitle, "Kova Version 1.30"},
    {"DLG_ABOUT", kAboutSecondLine, "Linux(X11)版"},
};

TEST(Texts, EveryDialogTextFitsItsBox) {
  HDC dc = CreateCompatibleDC(0);
  for (const DialogResource& d : ViewerDialogs()) {
    HFONT font = TemplateFont(d);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm = {};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    auto width = [&](const char* text) { return static_cast<int>(LOWORD(GetTextExtent(dc, text, lstrlen(text)))); };
    std::set<char> mnemonics;
    for (const DialogItemResource& item : d.items) {
      const bool icon = std::strcmp(item.className, "STATIC") == 0 &&
                        (item.style & kStaticTypeMask) == SS_ICON;
      if (icon || std::strcmp(item.className, "EDIT") == 0) continue;
      std::string text = Tr(item.text);
      for (const SetText& s : kSetTexts)
        if (std::strcmp(s.dialog, d.name) == 0 && s.id == item.id) text = Tr(s.text);
      if (text.empty()) continue;
      if (English()) {
        EXPECT_TRUE(Ascii(text)) << d.name << ": " << text;
      }
      int box = item.cx * tm.tmAveCharWidth / 4;
      EXPECT_LE(width(text.c_str()) + Margin(item), box) << d.name << ": \"" << text << "\" is cut";
      if (char m = Mnemonic(text)) {
        EXPECT_TRUE(mnemonics.insert(m).second) << d.name << ": &" << m;
      }
    }
    // The caption beside the close box.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EXPECT_LE(width(Tr(d.caption)) + 40, d.cx * tm.tmAveCharWidth / 4) << d.name << ": caption";
    SelectObject(dc, old);
    if (font) DeleteObject(font);
  }
  DeleteDC(dc);
}

// ---- Words put together at run time ------------------------------------------------

TEST(Texts, FailureReasonsAndTheZoomWordFollowTheLanguage) {
  for (int e = 0; e <= static_cast<int>(ImageError::kUnknownExtension); ++e) {
    const std::string reason = ImageErrorReason(static_cast<ImageError>(e));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(Ascii(reason), English()) << reason;
  }
  char zoom[16];
  ZoomText(zoom, 320, 200, {960, 600});
  EXPECT_STREQ(zoom, English() ? "  3x" : "  3倍");
}

// The archive troubles the viewer's box and the filer's title show: the
// programs' words in the language, a kernel's detail (the method) kept.
TEST(Texts, ArchiveTroublesFollowTheLanguage) {
  const std::string dir = test::ScratchDir("archive_troubles");
  const test::Bytes picture(64, 1);
  test::WriteBytes(dir + "/method.lzh", test::StoredLzh({{"a.mag", picture, -1, "-lhz-"}}));
  test::WriteBytes(dir + "/text.lzh", test::StoredLzh({{"readme.txt", picture}}));
  const struct {
    std::string path, english, japanese;
  } cases[] = {
      {dir + "/method.lzh/a.mag", "A compression method that cannot be handled: -lhz-",
       "扱えない圧縮方式です: -lhz-"},
      {dir + "/text.lzh", "The archive holds no pictures", "書庫に画像がありません"},
  };
  for (const auto& c : cases) {
    char trouble[kArchiveTroubleBytes] = "";
    ASSERT_EQ(ArchiveTrouble(c.path.c_str(), trouble), 1) << c.path;
    EXPECT_EQ(trouble, English() ? c.english : c.japanese) << c.path;
  }
}

}  // namespace
