// The information dialog's texts (size line, author, memo, documents,
// header dumps with the palette) and the dialog switching between them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image_information.h"
#include "live_viewer.h"
#include "test_support.h"

namespace {

using test::Bytes;

// Checks the texts that BuildInformationText and AppendDocument write into a buffer of
// kInfoTextBytes, and then the dialog that shows them. Helpers build MAG and Pi files with just
// enough header to be read, plus a picture record with a computed palette, so expected lines can
// be worked out by hand. The text tests write such files and companion documents to a scratch
// folder and compare the result, including what is cut or left out when the buffer fills up. The
// dialog tests open sample pictures in a live viewer and send commands from inside the dialog's
// own loop.
void Put(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// A MAG file whose header the readers take: identification text (padded to
// 32 bytes), comment, header with header-relative offsets, palette. No
// pixel data: the dialog reads headers only.
Bytes MagFile(const std::string& id, const std::string& comment, uint8_t screenMode) {
  Bytes b;
  // The identification may be at most 32 bytes long; the unsigned subtraction would wrap for a
  // longer one.
  Put(b, id + std::string(32 - id.size(), ' '));
  Put(b, comment);
  // The 0x1A ends the comment, and the header starts at the byte after it, from which the offsets
  // below are counted.
  b.push_back(0x1A);
  for (uint8_t v : std::initializer_list<uint8_t>{0x00, 0x12, 0x34, screenMode}) b.push_back(v);
  for (uint16_t v : {0, 0, 639, 399}) test::PutLE16(b, v);
  // Flag A offset, flag B offset and size, pixel offset and size. Flag A has no size of its own:
  // it reaches up to flag B, 0x1A0 - 0x80 = 0x120.
  for (uint32_t v : {0x80u, 0x1A0u, 0x40u, 0x1E0u, 0x300u}) test::PutLE32(b, v);
  // Bit 0x80 of the screen mode selects 256 colours, so the palette takes 256 * 3 = 768 bytes,
  // else 16 * 3 = 48.
  b.resize(b.size() + ((screenMode & 0x80) ? 768 : 48), 0x77);
  return b;
}

// A 16-colour Pi file: comment, dummy, header, palette and a few data bytes.
Bytes PiFile(const std::string& comment, const char saver[4], uint16_t width, uint16_t height) {
  Bytes b;
  Put(b, "Pi" + comment);
  b.push_back(0x1A);
  Put(b, "dummy");
  b.push_back(0x00);
  for (uint8_t v : {0x00, 0x01, 0x01, 0x04}) b.push_back(v);
  // Exactly four bytes are copied whatever they are, so a 0 among them is kept and the end of a
  // string literal is not.
  b.insert(b.end(), saver, saver + 4);
  test::PutBE16(b, 0);  // no extension
  // Pi numbers are stored high byte first, unlike those of the MAG header above.
  test::PutBE16(b, width);
  test::PutBE16(b, height);
  // The palette of 16 * 3 = 48 bytes, followed by 16 bytes in place of picture data.
  b.resize(b.size() + 48 + 16, 0x33);
  return b;
}

// The shown picture's record as the dialog reads it: size, colour count and
// colour table (red i ^ 0x55, green 255 - i, blue i).
DibImage Picture(int32_t width, int32_t height, DWORD colors) {
  DibImage image{};
  image.width = width;
  image.height = height;
  // The dialog takes its colour count from this field, so the tests choose between 16 and 256
  // colours here and not through the file.
  image.header.biClrImportant = colors;
  // RGBQUAD lists blue, green, red, so the initialiser runs in that order. All 256 entries are
  // filled whatever the count, so an expected line can be computed for any index.
  for (int i = 0; i < 256; ++i)
    image.colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                       static_cast<BYTE>(i ^ 0x55), 0};
  return image;
}

std::string Heading(const std::string& name) { return "\r\n●ドキュメント【" + name + "】\r\n"; }

// Returns the lines that end in CR LF; text after the last line break is not returned, so a
// missing final break shows up as a missing line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class InformationTextTest : public ::testing::Test {
 protected:
  // Builds into the fixture's one buffer, replacing the text of the call before, and checks that
  // the returned count is the length without the terminating zero.
  std::string Build(const std::string& file, const DibImage& image, int detail) {
    int n = BuildInformationText((dir + "/" + file).c_str(), image, detail, text.get());
    EXPECT_EQ(n, static_cast<int>(std::strlen(text.get())));
    return text.get();
  }
  void Write(const std::string& name, const Bytes& bytes) { test::WriteBytes(dir + "/" + name, bytes); }
  void Write(const std::string& name, const std::string& s) {
    Write(name, Bytes(s.begin(), s.end()));
  }

  std::string dir = test::ScratchDir("info");
  std::unique_ptr<char[]> text = std::make_unique<char[]>(kInfoTextBytes);
  DibImage picture = Picture(640, 400, 16);
};

TEST_F(InformationTextTest, TheSummaryShowsSizeAuthorMemoAndTheDocumentsInOrder) {
  // The author is what follows the first 8 bytes of the identification, blanks included: 32 - 8 -
  // 9 leaves the 15 spaces expected below.
  Write("A.MAG", MagFile("MAKI02  PC98 TARO", "hello", 0x00));
  Write("A.DOC", "first document\r\n");
  Write("A.TXT", "second");
  const std::string head = "●サイズ 640 x 400  16色\r\n●作者   PC98 TARO" + std::string(15, ' ') +
                           "\r\n●メモ   hello\r\n";
  const std::string doc = Heading("A.DOC") + "first document\r\n[EOF]\r\n";
  const std::string txt = Heading("A.TXT") + "second\r\n[EOF]\r\n";
  EXPECT_EQ(Build("A.MAG", picture, 0), head + doc + txt);
  // A .hed document comes first.
  Write("a.hed", "heading");
  // The file was written as A.MAG and is asked for as a.mag, while a.hed is headed A.HED: names
  // are found in either case and shown in capitals.
  EXPECT_EQ(Build("a.mag", picture, 0), head + Heading("A.HED") + "heading\r\n[EOF]\r\n" + doc + txt);
}

TEST_F(InformationTextTest, DocumentBlocksDropEndOfTextBytesAndEndWithALineBreak) {
  // The first literal is split because a \x escape would otherwise take the d, e and f that follow
  // as further hex digits. A line break is added only after text that does not already end in a
  // line feed, and none after an empty document.
  struct Case {
    std::string content, body;
  } cases[] = {
      {"abc\x1A" "def\x1A", "abcdef\r\n[EOF]\r\n"},
      {"two\r\nlines\r\n", "two\r\nlines\r\n[EOF]\r\n"},
      {"bare LF\n", "bare LF\n[EOF]\r\n"},
      {"", "[EOF]\r\n"},
      {"\x1A\x1A", "[EOF]\r\n"},
      {"日本語", "日本語\r\n[EOF]\r\n"},
  };
  for (const Case& c : cases) {
    Write("note.txt", c.content);
    // Text already in the buffer must stay in front, since the document is appended and does not
    // replace it.
    std::strcpy(text.get(), "x");
    EXPECT_EQ(AppendDocument((dir + "/note.txt").c_str(), text.get()), 1);
    EXPECT_EQ(std::string(text.get()), std::string("x").append(Heading("NOTE.TXT")).append(c.body)) << c.content;
  }
  // A missing document, or a text with less than 64 bytes free, adds nothing.
  std::strcpy(text.get(), "x");
  EXPECT_EQ(AppendDocument((dir + "/none.txt").c_str(), text.get()), 0);
  EXPECT_STREQ(text.get(), "x");
  // This leaves exactly 64 bytes free, counting the terminating zero, and is still accepted; one
  // character more leaves 63 and is refused without touching the text.
  std::string full(kInfoTextBytes - 64, 'f');
  std::strcpy(text.get(), full.c_str());
  EXPECT_EQ(AppendDocument((dir + "/note.txt").c_str(), text.get()), 1);
  full.push_back('g');
  std::strcpy(text.get(), full.c_str());
  EXPECT_EQ(AppendDocument((dir + "/note.txt").c_str(), text.get()), 0);
  EXPECT_EQ(std::string(text.get()), full);
}

TEST_F(InformationTextTest, ALongDocumentIsCutSixteenBytesShortAndLaterOnesAreLeftOut) {
  Write("big.mag", MagFile("MAKI02  ", "", 0x00));
  Write("big.doc", std::string(40000, 'a'));
  Write("big.txt", "never shown");
  std::string t = Build("big.mag", picture, 0);
  const std::string end = "\r\n[EOF]\r\n";
  // The 16 bytes held back take the 9 bytes of the ending and the terminating zero. That leaves 7
  // bytes free, below the 64 needed to begin another document, so big.txt is dropped whole.
  ASSERT_EQ(t.size(), kInfoTextBytes - 16 + end.size());
  EXPECT_EQ(t.substr(kInfoTextBytes - 16 - 1), "a" + end);
  EXPECT_EQ(t.find("BIG.TXT"), std::string::npos);
  EXPECT_NE(t.find(Heading("BIG.DOC") + "aaaa"), std::string::npos);
}

TEST_F(InformationTextTest, ACutInsideADoubleByteCharacterLeavesItsLeadByteOut) {
  std::string document;
  // 20000 characters of two bytes make 40000 bytes, more than the buffer has room for.
  for (int i = 0; i < 20000; ++i) document += "あ";
  Write("k.txt", document);
  // With 100 bytes before the heading the room for the text is odd.
  std::string prefix(100, 'p');
  std::strcpy(text.get(), prefix.c_str());
  ASSERT_EQ(AppendDocument((dir + "/k.txt").c_str(), text.get()), 1);
  std::string t = text.get();
  size_t start = prefix.size() + Heading("K.TXT").size();
  // The room is what is left after the heading and the 16 bytes held back. When it is odd, its
  // last byte would be half a character: a room of 101 keeps 50 characters, 100 bytes.
  size_t room = kInfoTextBytes - start - 16;
  ASSERT_EQ(room % 2, 1u);
  std::string kept;
  for (size_t i = 0; i < room / 2; ++i) kept += "あ";
  EXPECT_EQ(t.substr(start), kept + "\r\n[EOF]\r\n");
}

TEST_F(InformationTextTest, TheMagHeaderViewListsTheHeaderAndTheWholePalette) {
  Write("c.mag", MagFile("MAKI02  X68k", "memo", 0x80));
  Write("c.doc", "not in the header view");
  // The palette listing follows the picture's record, so the count has to be raised here even
  // though the file already declares 256 colours.
  picture.header.biClrImportant = 256;
  std::string t = Build("c.mag", picture, 1);
  // The header starts at 32 + 4 + 1 = 0x25: its offsets become file offsets.
  const std::string head =
      "●ＭＡＧヘッダー\r\n"
      "machine      Code:12, Flag:34\r\n"
      "screenMode   80\r\n"
      "Display      000,000 - 639,399\r\n"
      "aFlgOff      000a5(Size:120)\r\n"
      "bFlgOff      001c5(Size:40)\r\n"
      "pixelOff     00205(Size:300)\r\n"
      "●パレット(R,G,B)\r\n";
  ASSERT_EQ(t.substr(0, head.size()), head);
  std::vector<std::string> palette = Lines(t.substr(head.size()));
  // Four colours to a line make 256 / 4 = 64 lines.
  ASSERT_EQ(palette.size(), 64u);
  // The colours come from the picture's record, not from the file's 0x77 bytes: entry 1 has red 1
  // ^ 0x55 = 54, green 255 - 1 = fe and blue 01.
  EXPECT_EQ(palette[0], "  0:55,ff,00    1:54,fe,01    2:57,fd,02    3:56,fc,03  ");
  EXPECT_EQ(palette[63].substr(0, 16), "252:a9,03,fc  25");
  EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
  EXPECT_EQ(t.find("ドキュメント"), std::string::npos);
}

TEST_F(InformationTextTest, PiFilesShowTheirAuthorMemoAndHeader) {
  // The width of 40000 is above 32767, so it would show as negative if read as a signed 16-bit
  // number.
  Write("g.pi", PiFile("User:ABC\r\nline one\r\nline two", "KOVA", 40000, 300));
  // Differs from the width in the file on purpose: the size line takes the record's 400, the
  // header view the file's 40000.
  picture = Picture(400, 300, 16);
  EXPECT_EQ(Build("g.pi", picture, 0),
            "●サイズ 400 x 300  16色\r\n●作者   ABC\r\n●メモ   line one\r\nline two\r\n");
  std::string t = Build("g.pi", picture, 1);
  const std::string head =
      "●Ｐｉヘッダー\r\nmode    00\r\nn/m     1/1\r\nSaver   KOVA\r\nPlane   4\r\n"
      "Width   40000\r\nHeight  300\r\n●パレット(R,G,B)\r\n";
  ASSERT_EQ(t.substr(0, head.size()), head);
  std::vector<std::string> palette = Lines(t.substr(head.size()));
  ASSERT_EQ(palette.size(), 4u);
  EXPECT_EQ(palette[3], " 12:59,f3,0c   13:58,f2,0d   14:5b,f1,0e   15:5a,f0,0f  ");
  // Without "User:" the author is the unknown one, shown without its blank;
  // a 0 in the saver's name does not end the text.
  Write("h.pi", PiFile("just a memo", "A\0CD", 16, 16));
  EXPECT_EQ(Build("h.pi", picture, 0),
            "●サイズ 400 x 300  16色\r\n●作者   >謎<\r\n●メモ   just a memo\r\n");
  EXPECT_NE(Build("h.pi", picture, 1).find("Saver   A CD\r\nPlane   4\r\n"), std::string::npos);
}

TEST_F(InformationTextTest, MkiFilesShowTheirAuthorAndHeader) {
  // The expected numbers belong to one particular corpus file, so the test is skipped where the
  // corpus is not installed.
  SKIP_WITHOUT_CORPUS();
  Write("x.mki", test::ReadBytes(test::CorpusFile("x68k.mki")));
  EXPECT_EQ(Build("x.mki", picture, 0), "●サイズ 640 x 400  16色\r\n●作者   X68K MAKI.R v1.09      \r\n");
  const std::string head =
      "●ＭＫＩヘッダー\r\ntype         MAKI01A\r\nextension    0000\r\n"
      "Display      000,000 - 639,399\r\nflag B       Size:ec8\r\npixel A/B    Size:e68/1d4f\r\n"
      "●パレット(R,G,B)\r\n";
  const std::string t = Build("x.mki", picture, 1);
  ASSERT_EQ(t.substr(0, head.size()), head);
  EXPECT_EQ(Lines(t.substr(head.size())).size(), 4u);
}

TEST_F(InformationTextTest, OtherFilesAndUnreadableHeadersGiveTheSizeLineAlone) {
  Write("tiles.bmp", "BM not read by the dialog");
  Write("tiles.doc", "documents need a MAG or Pi header");
  Write("broken.mag", "MAKI01  not a MAG file");
  Write("noheader.pi", "PX");
  // The size line needs no file, only the picture's record, so it appears even for a missing file
  // or a name without extension. Asking for the header view changes nothing, as there is no header
  // to list.
  for (const char* file : {"tiles.bmp", "broken.mag", "noheader.pi", "missing.mag", "notitle"})
    for (int detail : {0, 1})
      EXPECT_EQ(Build(file, picture, detail), "●サイズ 640 x 400  16色\r\n") << file;
}

// ---- The dialog --------------------------------------------------------------------

class InfoDialogTest : public test::LiveViewerTest {
 protected:
  void SetUp() override {
    LiveViewerTest::SetUp();
    // The dialog template has to be registered before a test opens the dialog, and after the base
    // class has set up.
    RegisterDialogs(std::span(&kInfoDialogTemplate, 1));
  }
  std::string Item(HWND dialog, int id) {
    std::vector<char> buffer(kInfoTextBytes);
    GetDlgItemText(dialog, id, buffer.data(), kInfoTextBytes);
    return buffer.data();
  }
};

TEST_F(InfoDialogTest, DetailSwitchesViewsAndOkEndsTheDialog) {
  std::string sample = dir + "/Moon.MAG";
  test::WriteBytes(sample, test::ReadBytes(test::SampleFile("moon.mag")));
  test::WriteBytes(dir + "/moon.txt", test::ReadBytes(test::SampleFile("moon.txt")));
  // The document check only drives the toolbar: the dialog shows documents.
  WritePrivateProfileString("Config", "DocumetCheck", "0", TheViewerState().iniPath);
  // Opened after the setting is written, so the check is already off and documentPresent stays 0
  // although moon.txt lies beside the picture.
  ViewerWindow& w = Open(sample);
  ASSERT_TRUE(w.HasImage());
  EXPECT_EQ(TheViewerState().documentPresent, 0);
  std::vector<std::string> seen;
  std::string name;
  // The steps run inside the dialog's loop: summary, header, summary, OK.
  test::RunWithDialog(w.hwnd, [&] { ShowImageInformation(w); }, {[&](HWND dialog) {
    name = Item(dialog, kInfoFileNameId);
    seen.push_back(Item(dialog, kInfoTextId));
    // Two presses of the same button lead to the header view and back, so the third text recorded
    // must equal the first.
    for (int i = 0; i < 2; ++i) {
      SendMessage(dialog, WM_COMMAND, kInfoDetailId, 0);
      seen.push_back(Item(dialog, kInfoTextId));
    }
    // Without this the dialog's loop would not end and RunWithDialog would not return.
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(name, "FileName : MOON.MAG");
  ASSERT_EQ(seen.size(), 3u);
  // A position of 0 means the text begins with this; the author depends on the sample and is left
  // open.
  EXPECT_EQ(seen[0].find("●サイズ 320 x 200  16色\r\n●作者   "), 0u);
  EXPECT_NE(seen[0].find(Heading("MOON.TXT")), std::string::npos);
  EXPECT_EQ(seen[0].substr(seen[0].size() - 7), "[EOF]\r\n");
  EXPECT_EQ(seen[1].find("●ＭＡＧヘッダー\r\n"), 0u);
  EXPECT_EQ(seen[2], seen[0]);
}

TEST_F(InfoDialogTest, EscapeEndsTheDialog) {
  std::string sample = dir + "/b.mag";
  test::WriteBytes(sample, test::ReadBytes(test::SampleFile("balloon.mag")));
  ViewerWindow& w = Open(sample);
  // The dialog object outlives Execute, so its state can still be examined after the window has
  // closed; the test deletes it itself.
  auto* dialog = new InfoDialog(&w, w.path, &w.current);
  int result = 0;
  test::RunWithDialog(w.hwnd, [&] { result = dialog->Execute(); },
                      {[&](HWND) { SendMessage(dialog->hwnd, WM_COMMAND, IDCANCEL, 0); }});
  EXPECT_EQ(result, IDCANCEL);
  // The text buffer is already given up when Execute returns, before the object is deleted.
  EXPECT_FALSE(dialog->text);
  delete dialog;
}

}  // namespace
