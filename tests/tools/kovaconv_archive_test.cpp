// kovaconv on pictures inside archives: one member, every picture of an
// archive, and the reasons it gives for what it cannot read or write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive_maker.h"
#include "tool_helpers.h"

namespace fs = std::filesystem;

namespace {

// Runs the kovaconv program on archives the tests build in a scratch folder and judges it by its
// exit status, its stderr text and the files it leaves. An archive is given either whole, with -o
// and a folder, or as a path that goes on through the archive's name to one member. Where the
// picture content matters, the same files are also converted straight from the disk and the two
// PNGs must agree byte for byte, so these tests hold no expected pixels of their own.
class KovaconvArchiveTest : public ::testing::Test {
 protected:
  std::string dir = test::ScratchDir("kovaconv-archives");
  std::string Path(const std::string& name) { return dir + "/" + name; }
  tooltest::RunResult Kovaconv(const std::vector<std::string>& args) {
    return tooltest::Run(KOVACONV_PATH, args, dir);
  }
  // Each picture file as kovaconv converts it from the disk, to compare.
  void ExpectSameAsFromDisk(const std::string& folder, const std::vector<std::string>& names,
                            const std::string& converted) {
    // A test may call this more than once: a folder that already exists is no error here.
    fs::create_directories(Path("direct"));
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      // Outputs are matched by stem alone, so names in one call must differ in more than their
      // extension: moon.mag and moon.pi would both mean moon.png.
      std::string base = fs::path(name).stem().string();
      tooltest::RunResult r = Kovaconv({folder + "/" + name, Path("direct/" + base + ".png")});
      // A failed ASSERT leaves only this helper; the remaining names go unchecked while the
      // calling test runs on.
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(test::ReadBytes(converted + "/" + base + ".png"),
                test::ReadBytes(Path("direct/" + base + ".png")));
    }
  }
};

TEST_F(KovaconvArchiveTest, ConvertsOneMemberAndEveryPictureOfAnLzh) {
  SKIP_WITHOUT_JLHA();
  std::string files = Path("files");
  fs::create_directories(files + "/sub");
  std::vector<std::string> pictures = {"balloon.mag", "garden.pi", "moon.mag", "tiles4.bmp"};
  for (const std::string& name : pictures) fs::copy_file(KOVA_SOURCE_DIR "/samples/" + name, files + "/" + name);
  // Shares its stem with moon.mag but is no picture: the batch must pass over it without a
  // message, giving five PNGs from six members.
  fs::copy_file(KOVA_SOURCE_DIR "/samples/moon.txt", files + "/moon.txt");
  fs::copy_file(KOVA_SOURCE_DIR "/samples/landscape.mag", files + "/sub/landscape.mag");
  test::PackLzh(Path("pics.lzh"), files,
                {"balloon.mag", "garden.pi", "moon.mag", "tiles4.bmp", "moon.txt", "sub/landscape.mag"},
                1);

  tooltest::RunResult r = Kovaconv({Path("pics.lzh/moon.mag"), Path("one.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  fs::create_directories(Path("out"));
  r = Kovaconv({"-o", Path("out"), Path("pics.lzh")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(Path("out"))) written.push_back(e.path().filename());
  // Directory iteration has no defined order, so sort before comparing. The list also shows that
  // sub/landscape.mag lands directly in the output folder, without its "sub".
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"balloon.png", "garden.png", "landscape.png",
                                               "moon.png", "tiles4.png"}));
  ExpectSameAsFromDisk(files, pictures, Path("out"));
  ExpectSameAsFromDisk(files + "/sub", {"landscape.mag"}, Path("out"));
  EXPECT_EQ(test::ReadBytes(Path("one.png")), test::ReadBytes(Path("out/moon.png")));
}

TEST_F(KovaconvArchiveTest, SaysWhyAnArchiveOrMemberCannotBeUsed) {
  test::Bytes mag = test::ReadBytes(KOVA_SOURCE_DIR "/samples/moon.mag");
  test::WriteZip(Path("pics.zip"), {{"moon.mag", mag}, {"notes.txt", {'x'}}});
  test::WriteZip(Path("text.zip"), {{"notes.txt", {'x'}}});
  test::Bytes two = test::StoredLzh({{"a.mag", mag}, {"b.mag", mag}});
  test::WriteBytes(Path("cut.lzh"), test::Bytes(two.begin(), two.begin() + 3000));
  // 0x40000000 is 1024 MB, 16 times the limit in the expected message, while the data given is a
  // single byte.
  test::WriteBytes(Path("bomb.lzh"), test::StoredLzh({{"big.mag", {'x'}, 0x40000000}}));
  test::Bytes badCrc = two;
  // XOR with a non-zero value is sure to change the byte, and the length stays the same, so the
  // archive is not also truncated.
  badCrc[badCrc.size() - 100] ^= 0x55;  // inside b.mag's data
  test::WriteBytes(Path("crc.lzh"), badCrc);
  // Must exist before the loop, because fs::is_empty throws on a missing path.
  fs::create_directories(Path("out"));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the end of the one line on stderr
  } cases[] = {
      {{Path("pics.zip/none.mag"), Path("x.png")}, "none.mag: no such member in the archive"},
      {{Path("pics.zip/moon.mag"), Path("pics.zip/new.png")}, "an archive cannot be written into"},
      {{Path("bomb.lzh/big.mag"), Path("x.png")}, "member larger than 64 MB"},
      {{"-o", Path("out"), Path("cut.lzh")}, "cut.lzh: truncated archive"},
      {{Path("crc.lzh/b.mag"), Path("x.png")}, "b.mag: CRC error in member"},
      {{"-o", Path("out"), Path("text.zip")}, "text.zip: no pictures in the archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const test::Bytes before = test::ReadBytes(Path("pics.zip"));
    tooltest::RunResult r = Kovaconv(c.args);
    EXPECT_EQ(r.status, 1);
    // The added newline ties the message to the end of a line, so extra text after it fails the
    // case.
    EXPECT_NE(r.err.find(c.message + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadBytes(Path("pics.zip")), before);
    // The folder is not emptied between cases, so a file left by one case fails the later ones
    // too.
    EXPECT_TRUE(fs::is_empty(Path("out")));
  }
}

// As old collections hold them: a self-extracting program with the archive
// after it, and an archive after a text line naming it.
TEST_F(KovaconvArchiveTest, ConvertsTheArchiveInsideAProgramOrAfterATextLine) {
  test::Bytes lzh = test::StoredLzh({{"MOON.MAG", test::ReadBytes(KOVA_SOURCE_DIR "/samples/moon.mag")},
                                     {"GARDEN.PI", test::ReadBytes(KOVA_SOURCE_DIR "/samples/garden.pi")}});
  test::Bytes program = {'M', 'Z'};
  // Keeps the two letters and fills up to 30000 bytes, so the archive starts at offset 30000.
  program.resize(30000, 0x90);
  program.insert(program.end(), lzh.begin(), lzh.end());
  test::WriteBytes(Path("PICS.EXE"), program);
  std::string line = "f:PICS.LZH 12345 93-01-01 a\r\n";
  test::Bytes wrapped(line.begin(), line.end());
  // The line is 29 bytes long; with 64 zero bytes after it the archive starts at offset 93.
  wrapped.resize(wrapped.size() + 64, 0);
  wrapped.insert(wrapped.end(), lzh.begin(), lzh.end());
  test::WriteBytes(Path("WRAPPED.LZH"), wrapped);
  for (const char* archive : {"PICS.EXE", "WRAPPED.LZH"}) {
    SCOPED_TRACE(archive);
    // Otherwise the PNGs from the first archive would satisfy the checks for the second.
    fs::remove_all(Path("out"));
    tooltest::RunResult r = Kovaconv({"-o", Path("out"), Path(archive)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("out/MOON.png")));
    EXPECT_TRUE(fs::exists(Path("out/GARDEN.png")));
  }
}

// Every member that is not converted is named, and the status says so:
// here one whose path the file calls cannot hold.
TEST_F(KovaconvArchiveTest, AMemberThatCannotBeReadIsNamedAndFailsTheBatch) {
  test::Bytes mag = test::ReadBytes(KOVA_SOURCE_DIR "/samples/moon.mag");
  // Each round adds 7 characters, so the loop stops at 1106; with "deep.mag" the path has 1114,
  // past the 1024 in the message.
  std::string deep;
  while (deep.size() < 1100) deep += "folder/";
  test::WriteBytes(Path("long.zip"), test::StoredZip({{"moon.mag", mag, false, ""},
                                                      {deep + "deep.mag", mag, false, ""}}));
  fs::create_directories(Path("out"));
  tooltest::RunResult r = Kovaconv({"-o", Path("out"), Path("long.zip")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("long.zip: 1 member with a path too long to be read (1024 bytes or more)\n"),
            std::string::npos)
      << r.err;
  // The readable member is still converted, although the run as a whole reports failure.
  EXPECT_TRUE(fs::exists(Path("out/moon.png")));
}

TEST_F(KovaconvArchiveTest, CorpusPicturesConvertFromAnLzhAsFromTheDisk) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_JLHA();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(KOVA_CORPUS_DIR))
    if (e.path().extension() == ".mag" || e.path().extension() == ".pi")
      names.push_back(e.path().filename());
  test::PackLzh(Path("corpus.lzh"), KOVA_CORPUS_DIR, names, 2);
  fs::create_directories(Path("out"));
  tooltest::RunResult r = Kovaconv({"-o", Path("out"), Path("corpus.lzh")});
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectSameAsFromDisk(KOVA_CORPUS_DIR, names, Path("out"));
}

}  // namespace
