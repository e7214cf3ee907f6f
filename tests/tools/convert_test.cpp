// The converter's core: round trips through PNG, the texts that travel with
// MAG and Pi pictures, colour counts, refusals and what a failure leaves.
#include "convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "image_loader.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "pi_decoder.h"
#include "pi_encoder.h"
#include "tool_helpers.h"

namespace {

// Gives each test an empty folder and a device context. The two writers make source files from the
// same tooltest::Pattern, and Convert takes them through ReadPicture and WritePicture as the tool
// would, so most tests compare the resulting files or the returned reason. An ASSERT that fails
// inside a writer leaves only that writer; the test itself goes on.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(const std::string& name) { return dir + "/" + name; }

  // A picture written by the system's own encoder; pixel gives its pixels.
  void WriteMagSource(const std::string& name, int w, int h, const char* idText,
                      const char* comment) {
    DibImage image{};
    ASSERT_TRUE(tooltest::MakeImage(dc.dc, w, h, tooltest::Pattern, &image));
    ASSERT_TRUE(SaveMag(Path(name).c_str(), dc.dc, &image, idText, comment));
    ReleaseDibImage(&image);
  }
  void WritePiSource(const std::string& name, int w, int h, const char* comment) {
    DibImage image{};
    ASSERT_TRUE(tooltest::MakeImage(dc.dc, w, h, tooltest::Pattern, &image));
    // SavePi takes a pointer to the comment pointer; without a comment the outer pointer itself is
    // null.
    ASSERT_TRUE(SavePi(comment ? &comment : nullptr, image.bits, &image, Path(name).c_str()));
    ReleaseDibImage(&image);
  }
  // Reads from and writes to the named files; the reason of a failure.
  std::string Convert(const std::string& from, const std::string& to, TextOverrides texts = {}) {
    Picture picture;
    std::string reason;
    // Writing is tried only after a successful read, so reason comes from the step that failed.
    // The picture is released on both paths, also after a failed read.
    if (ReadPicture(Path(from).c_str(), dc.dc, &picture, &reason) &&
        WritePicture(Path(to).c_str(), dc.dc, picture, texts, &reason))
      reason = "ok";
    ReleasePicture(&picture);
    return reason;
  }

  tooltest::Dc dc;
  std::string dir;
};

// Only the last extension of the last path part counts: "x.tar.PNG" is a PNG, a dot in a folder
// name is no extension, and ".mag" is a name without one.
TEST_F(ConvertTest, KindFollowsTheExtensionInAnyCase) {
  EXPECT_EQ(KindOfPath("a/B.MAG"), FileKind::kMag);
  EXPECT_EQ(KindOfPath("x.Pi"), FileKind::kPi);
  EXPECT_EQ(KindOfPath("x.bmp"), FileKind::kBmp);
  EXPECT_EQ(KindOfPath("x.tar.PNG"), FileKind::kPng);
  EXPECT_EQ(KindOfPath("dir.mag/picture"), FileKind::kUnknown);
  EXPECT_EQ(KindOfPath(".mag"), FileKind::kUnknown);
  EXPECT_EQ(KindOfPath("x.gif"), FileKind::kUnknown);
}

TEST_F(ConvertTest, MagThroughPngComesBackByteForByte) {
  // PNG carries neither id text nor comment, so the way back fills in the defaults. The files can
  // match only because the source already has the default id text and an empty comment.
  WriteMagSource("a.mag", 64, 40, "MAKI02  KOVA >謎<", "");
  ASSERT_EQ(Convert("a.mag", "b.png"), "ok");
  ASSERT_EQ(Convert("b.png", "c.mag"), "ok");
  EXPECT_EQ(test::ReadBytes(Path("c.mag")), test::ReadBytes(Path("a.mag")));
}

TEST_F(ConvertTest, PiThroughPngComesBackByteForByte) {
  WritePiSource("a.pi", 62, 33, nullptr);  // stored 64 wide, as the encoder rounds rows
  ASSERT_EQ(Convert("a.pi", "b.png"), "ok");
  ASSERT_EQ(Convert("b.png", "c.pi"), "ok");
  EXPECT_EQ(test::ReadBytes(Path("c.pi")), test::ReadBytes(Path("a.pi")));
  // The direct way from Pi to Pi has to give the same bytes as the detour through PNG.
  ASSERT_EQ(Convert("a.pi", "d.pi"), "ok");
  EXPECT_EQ(test::ReadBytes(Path("d.pi")), test::ReadBytes(Path("a.pi")));
}

TEST_F(ConvertTest, SameFormatKeepsTheTexts) {
  // Neither text is a default here and no overrides are given, so equal files show that the texts
  // travelled inside the Picture. The line break and the double-byte characters must survive as
  // well.
  std::string id = "MAKI02  KOVA " + std::string("山田太郎");
  std::string comment = std::string("湖のほとり\r\n二行目");
  WriteMagSource("a.mag", 32, 16, id.c_str(), comment.c_str());
  ASSERT_EQ(Convert("a.mag", "b.mag"), "ok");
  EXPECT_EQ(test::ReadBytes(Path("b.mag")), test::ReadBytes(Path("a.mag")));

  // In a Pi comment the author stands in a first line beginning with "User:", and the memo follows
  // it.
  std::string piComment = "User:" + std::string("花子") + "\r\n" + std::string("庭の花");
  WritePiSource("a.pi", 32, 16, piComment.c_str());
  ASSERT_EQ(Convert("a.pi", "b.pi"), "ok");
  EXPECT_EQ(test::ReadBytes(Path("b.pi")), test::ReadBytes(Path("a.pi")));
}

// The comment between "Pi" and its end mark.
std::string PiComment(const test::Bytes& file) {
  // The first 0x1A ends the comment; without one the rest of the file is taken. The bytes 'P',
  // 'i', 0x1A, 0x00 give an empty string.
  const auto end = std::find(file.begin(), file.end(), 0x1A);
  return file.size() < 2 ? std::string() : std::string(file.begin() + 2, end);
}

// A Pi file written again keeps its memo's bytes, line breaks included, and
// gets no author line it did not have.
TEST_F(ConvertTest, PiWrittenAgainKeepsItsCommentBytes) {
  const std::string corpus = std::string(KOVA_CORPUS_DIR) + "/smile.pi";
  std::filesystem::copy_file(corpus, Path("smile.pi"));
  // One source has no author line and ends in a line break, the other has an author line and no
  // final break. A writer that normalised either form would change the bytes.
  WritePiSource("lines.pi", 32, 16, "first\r\nsecond\r\n");
  WritePiSource("author.pi", 32, 16, "User:ABC\r\nfirst\r\nsecond");
  for (const char* name : {"smile.pi", "lines.pi", "author.pi"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Convert(name, "again.pi"), "ok");
    const std::string was = PiComment(test::ReadBytes(Path(name)));
    // Two empty comments would compare equal and prove nothing, so the source must have one.
    ASSERT_FALSE(was.empty());
    EXPECT_EQ(PiComment(test::ReadBytes(Path("again.pi"))), was);
  }
}

// A MAG picture of a width short of whole flag bytes goes out at the
// rectangle's width and comes back as the same file.
TEST_F(ConvertTest, AnOddWidthTravelsAtTheRectanglesWidth) {
  // 333 is no multiple of 8, the pixels that one flag byte covers in a 16-colour MAG, so the
  // encoder widens its rows to 336. The extra 3 columns must not show up in the PNG.
  WriteMagSource("odd.mag", 333, 16, kKovaMagIdText, "");
  ASSERT_EQ(Convert("odd.mag", "odd.png"), "ok");
  Picture png;
  std::string reason;
  ASSERT_TRUE(ReadPicture(Path("odd.png").c_str(), dc.dc, &png, &reason)) << reason;
  ASSERT_EQ(png.image.width, 333);
  // Rows are reached through stride, which can be larger than the width. The width was asserted
  // first, so x stays inside the row.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 333; ++x)
      ASSERT_EQ(png.image.bits[y * png.image.stride + x], tooltest::Pattern(x, y)) << x << ", " << y;
  ReleasePicture(&png);
  ASSERT_EQ(Convert("odd.png", "back.mag"), "ok");
  EXPECT_EQ(test::ReadBytes(Path("back.mag")), test::ReadBytes(Path("odd.mag")));
}

TEST_F(ConvertTest, OtherFormatsGetTheDefaultTexts) {
  std::string comment = std::string("コメント");
  WriteMagSource("a.mag", 32, 16, ("MAKI02  KOVA " + std::string("山田")).c_str(), comment.c_str());
  ASSERT_EQ(Convert("a.mag", "b.pi"), "ok");
  test::Bytes pi = test::ReadBytes(Path("b.pi"));
  ASSERT_GE(pi.size(), 4u);
  // The end mark directly after "Pi" means an empty comment: neither the MAG author nor its
  // comment was carried over to the other format.
  EXPECT_EQ(test::Bytes(pi.begin(), pi.begin() + 4), (test::Bytes{'P', 'i', 0x1A, 0x00}));
  ASSERT_EQ(Convert("b.pi", "c.mag"), "ok");
  BYTE header[32];
  // Each buffer has one byte more than its text can fill: 448 bytes of comment, the limit passed
  // to ReadMagHeader, and the terminator.
  char idText[33], readComment[449];
  ASSERT_TRUE(ReadMagHeader(Path("c.mag").c_str(), header, idText, readComment, 448));
  // Just the first 17 bytes are compared: 13 up to the blank after KOVA and 4 for the default
  // author, whose kanji takes two. What follows them in the id text is left open.
  EXPECT_EQ(std::string(idText).substr(0, 17), "MAKI02  KOVA " + std::string(">謎<"));
  EXPECT_STREQ(readComment, "");
}

TEST_F(ConvertTest, AuthorAndCommentGoWhereTheFormatKeepsThem) {
  WriteMagSource("a.mag", 32, 16, "MAKI02  KOVA >謎<", "");
  std::string author = std::string("小波"), comment = std::string("見本");
  TextOverrides texts{author.c_str(), comment.c_str()};

  ASSERT_EQ(Convert("a.mag", "b.mag", texts), "ok");
  BYTE header[32];
  char idText[33], readComment[449];
  ASSERT_TRUE(ReadMagHeader(Path("b.mag").c_str(), header, idText, readComment, 448));
  EXPECT_EQ(std::string(idText, 12), "MAKI02  KOVA");
  // Offset 12 is the blank after "MAKI02  KOVA", so the comparison covers that blank and the
  // author, and ignores what comes after.
  EXPECT_EQ(std::string(idText + 12).substr(0, 1 + author.size()), " " + author);
  EXPECT_EQ(readComment, comment);

  ASSERT_EQ(Convert("a.mag", "b.pi", texts), "ok");
  // The author reads back with a blank in front: 1 blank, at most 18 bytes of author and the
  // terminator make 20.
  char piAuthor[20], memo[449];
  ReadPiComment(Path("b.pi").c_str(), piAuthor, memo, 448);
  EXPECT_EQ(piAuthor, " " + author);
  EXPECT_EQ(memo, comment);

  // A memo alone keeps the default author, which reads back as no author.
  TextOverrides memoOnly{nullptr, comment.c_str()};
  ASSERT_EQ(Convert("a.mag", "c.pi", memoOnly), "ok");
  ReadPiComment(Path("c.pi").c_str(), piAuthor, memo, 448);
  EXPECT_EQ(std::string(piAuthor), std::string(" >謎<"));
  EXPECT_EQ(memo, comment);
}

TEST_F(ConvertTest, TextsTheFormatsCannotHoldAreRefused) {
  WriteMagSource("a.mag", 32, 16, "MAKI02  KOVA >謎<", "");
  // The cases below keep only pointers into these strings, so the strings must outlive the loop.
  // Each length sits exactly at a limit or one byte past it: 19 bytes pass as a MAG author but are
  // too long for Pi, whose limit is 18.
  std::string long20(20, 'a'), long19(19, 'a'), long448(448, 'c'), long449(449, 'c');
  struct Case {
    const char* to;
    const char* author;
    const char* comment;
    const char* expected;
  } cases[] = {
      {"b.mag", long19.c_str(), nullptr, "ok"},
      {"b.mag", long20.c_str(), nullptr, "author longer than 19 bytes in Shift-JIS"},
      {"b.pi", long19.c_str(), nullptr, "author longer than 18 bytes in Shift-JIS"},
      {"b.pi", "a\tb", nullptr, "author holds control characters"},
      {"b.mag", nullptr, long448.c_str(), "ok"},
      {"b.pi", nullptr, long449.c_str(), "comment longer than 448 bytes in Shift-JIS"},
      {"b.mag", nullptr, "end\x1Ahere", "comment holds the byte 0x1A"},
      {"b.png", nullptr, "x", "BMP and PNG files hold no author or comment"},
      {"b.gif", nullptr, nullptr, "unknown file extension"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Convert("a.mag", c.to, TextOverrides{c.author, c.comment}), c.expected) << c.to;
}

TEST_F(ConvertTest, ColourCountsAreTheViewers) {
  WriteMagSource("a.mag", 32, 16, "MAKI02  KOVA >謎<", "");
  WritePiSource("a.pi", 32, 16, nullptr);
  ASSERT_EQ(Convert("a.mag", "low.bmp"), "ok");
  DibImage image{};
  // The pixels use just 16 different values, but these run from 0 to 240 in steps of 16, so a
  // palette of 16 entries could not hold them.
  ASSERT_TRUE(tooltest::MakeImage(
      dc.dc, 16, 8, [](int x, int) { return BYTE(x * 16); }, &image));
  Picture high;
  // high shares the pixels of image, which are released once through image; high must not go to
  // ReleasePicture as well.
  high.image = image;
  high.colorCount = 256;
  std::string reason;
  ASSERT_TRUE(WritePicture(Path("high.png").c_str(), dc.dc, high, {}, &reason)) << reason;
  ASSERT_TRUE(WritePicture(Path("high.bmp").c_str(), dc.dc, high, {}, &reason)) << reason;
  ReleaseDibImage(&image);
  struct Case {
    const char* name;
    int count;
  } cases[] = {{"a.mag", 16}, {"a.pi", 16}, {"low.bmp", 16}, {"high.bmp", 256}, {"high.png", 256}};
  for (const Case& c : cases) {
    Picture picture;
    ASSERT_TRUE(ReadPicture(Path(c.name).c_str(), dc.dc, &picture, &reason)) << c.name << reason;
    EXPECT_EQ(picture.colorCount, c.count) << c.name;
    EXPECT_EQ(picture.image.header.biClrImportant, DWORD(c.count)) << c.name;
    ReleasePicture(&picture);
  }
}

TEST_F(ConvertTest, PngPaletteCoversEveryPixelValue) {
  // A Pi file of 1 plane counts 2 colours, yet its pixels may use more.
  DibImage image{};
  // The pixel values run from 0 to 5, so 6 palette entries are needed although colorCount says 2.
  // With a count of 16 the count wins and all 16 entries are written.
  ASSERT_TRUE(tooltest::MakeImage(dc.dc, 8, 2, [](int x, int) { return BYTE(x % 6); }, &image));
  Picture picture;
  picture.image = image;
  picture.colorCount = 2;
  std::string reason;
  ASSERT_TRUE(WritePicture(Path("a.png").c_str(), dc.dc, picture, {}, &reason)) << reason;
  picture.colorCount = 16;
  ASSERT_TRUE(WritePicture(Path("b.png").c_str(), dc.dc, picture, {}, &reason)) << reason;
  ReleaseDibImage(&image);
  for (auto [name, entries] : {std::pair{"a.png", 6u}, std::pair{"b.png", 16u}}) {
    test::Bytes png = test::ReadBytes(Path(name));
    // PLTE follows the 8-byte signature and the 25-byte IHDR chunk.
    ASSERT_GT(png.size(), 41u);
    EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "PLTE");
    // Bytes 33 to 36 hold the length of the PLTE chunk, high byte first, at 3 bytes per colour: 18
    // bytes are 6 entries, 48 are 16.
    EXPECT_EQ((png[33] << 24 | png[34] << 16 | png[35] << 8 | png[36]) / 3u, entries) << name;
  }
}

TEST_F(ConvertTest, BmpOutputLoadsAsTheSamePicture) {
  WritePiSource("a.pi", 36, 10, nullptr);
  ASSERT_EQ(Convert("a.pi", "b.bmp"), "ok");
  DibImage a{}, b{};
  ASSERT_TRUE(LoadImageByExtension(Path("a.pi").c_str(), dc.dc, &a));
  ASSERT_EQ(LoadImageByExtension(Path("b.bmp").c_str(), dc.dc, &b), kLoadedBmp);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  // Rows are compared one at a time and only over the width, because the two images may differ in
  // stride and the padding says nothing about the picture.
  for (int y = 0; y < a.height; ++y)
    EXPECT_EQ(0, std::memcmp(a.bits + y * a.stride, b.bits + y * b.stride, a.width)) << y;
  // Red and blue are the channels that a wrong byte order in the palette would swap.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a.colors[i].rgbRed, b.colors[i].rgbRed);
    EXPECT_EQ(a.colors[i].rgbBlue, b.colors[i].rgbBlue);
  }
  ReleaseDibImage(&a);
  ReleaseDibImage(&b);
}

TEST_F(ConvertTest, EncoderRefusalsLeaveTheTargetAsItWas) {
  DibImage image{};
  // One picture serves both refusals. At 256 colours a MAG row of 3 pixels widens only to 4, below
  // the minimum of 8; and the values reach 20 * 2 + 7 = 47, past what the 16 colours of Pi can
  // hold.
  ASSERT_TRUE(tooltest::MakeImage(
      dc.dc, 3, 8, [](int x, int y) { return BYTE(20 * x + y); }, &image));
  Picture picture;
  picture.image = image;
  picture.kind = FileKind::kPng;
  picture.colorCount = 256;
  test::WriteBytes(Path("old.mag"), {'o', 'l', 'd'});
  std::string reason;
  EXPECT_FALSE(WritePicture(Path("old.mag").c_str(), dc.dc, picture, {}, &reason));
  EXPECT_EQ(reason, "width MAG cannot store (rows widened to whole flag bytes must be 8 to 65532 pixels)");
  EXPECT_FALSE(WritePicture(Path("new.pi").c_str(), dc.dc, picture, {}, &reason));
  EXPECT_EQ(reason, "more than 16 colours for Pi");
  ReleaseDibImage(&image);
  EXPECT_EQ(test::ReadBytes(Path("old.mag")), (test::Bytes{'o', 'l', 'd'}));
  // The listing also catches a new.pi or a temporary file left behind. The count is needed besides
  // the name check, which would pass on an empty folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "old.mag");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ConvertTest, MagOutputKeepsTheNameItWasGiven) {
  WriteMagSource("a.mag", 32, 16, "MAKI02  KOVA >謎<", "");
  ASSERT_EQ(Convert("a.mag", "Upper.MAG"), "ok");
  EXPECT_TRUE(std::filesystem::exists(Path("Upper.MAG")));
  // The lower-case name must be absent too, so this test needs a file system that tells upper from
  // lower case.
  EXPECT_FALSE(std::filesystem::exists(Path("upper.mag")));
  EXPECT_EQ(test::ReadBytes(Path("Upper.MAG")), test::ReadBytes(Path("a.mag")));
}

TEST_F(ConvertTest, BrokenInputsAreRefusedWithTheirReason) {
  // This file has the right signature but ends after 8 bytes, so it gets past a check of the first
  // bytes. Only the refusal is tested, not its wording.
  test::WriteBytes(Path("short.mag"), {'M', 'A', 'K', 'I', '0', '2', ' ', ' '});
  test::WriteBytes(Path("other.mag"), {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
  test::WriteBytes(Path("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"other.mag", "not a MAG file"},
               {"text.png", "not a PNG file"},
               {"missing.png", "cannot open the file"},
               {"a.txt", "unknown file extension"}};
  for (const Case& c : cases) EXPECT_EQ(Convert(c.name, "out.png"), c.reason) << c.name;
  EXPECT_NE(Convert("short.mag", "out.png"), "ok");
  EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
}

TEST_F(ConvertTest, InformationNamesTheHeaderFields) {
  std::string comment = std::string("メモです");
  WriteMagSource("a.mag", 64, 40, ("MAKI02  KOVA " + std::string("山田")).c_str(), comment.c_str());
  std::string text, reason;
  ASSERT_TRUE(DescribePicture(Path("a.mag").c_str(), dc.dc, &text, &reason)) << reason;
  // Each line is searched for on its own, so their order in the text is not tested. The Display
  // line gives the first and last pixel, hence 63 and 39 for a picture of 64 x 40.
  for (const std::string& line :
       {std::string("FileName : A.MAG\n"), std::string("●サイズ 64 x 40  16色\n"),
        std::string("●作者   KOVA 山田\n"), std::string("●メモ   メモです\n"),
        std::string("●ＭＡＧヘッダー\n"), std::string("machine      Code:00, Flag:00\n"),
        std::string("screenMode   00\n"), std::string("Display      000,000 - 063,039\n"),
        std::string("  0:01,ff,00    1:04,fe,07    2:07,fd,0e    3:0a,fc,15  \n")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  // The palette listing has to stop at entry 15, as the picture has 16 colours.
  EXPECT_NE(text.find(" 15:"), std::string::npos);
  EXPECT_EQ(text.find(" 16:"), std::string::npos);

  std::string piComment = "User:ABC\r\nhello";
  WritePiSource("b.pi", 64, 40, piComment.c_str());
  text.clear();
  ASSERT_TRUE(DescribePicture(Path("b.pi").c_str(), dc.dc, &text, &reason)) << reason;
  // The author is shown without its "User:" prefix, and 4 planes stand for the 16 colours.
  for (const std::string& line :
       {std::string("●作者   ABC\n"), std::string("●メモ   hello\n"),
        std::string("●Ｐｉヘッダー\n"), std::string("mode    00\n"), std::string("n/m     0/0\n"),
        std::string("Saver   Kova\n"), std::string("Plane   4\n"), std::string("Width   64\n"),
        std::string("Height  40\n")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

}  // namespace
