// The converter on files that are not pictures, texts that would act on a
// terminal and targets it may not replace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "convert.h"
#include "kova_codec.h"
#include "mag_encoder.h"
#include "tool_helpers.h"

namespace fs = std::filesystem;

namespace {

using test::AsNormalUser;
using test::kNobody;
constexpr unsigned kHangGuardSeconds = 30;  // a program still running then has hung

class UnsafeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(const std::string& name) { return dir + "/" + name; }
  void WriteMag(const std::string& path, const char* idText, const char* comment) {
    DibImage image{};
    ASSERT_TRUE(tooltest::MakeImage(dc.dc, 32, 8, tooltest::Pattern, &image));
    ASSERT_TRUE(SaveMag(path.c_str(), dc.dc, &image, idText, comment));
    ReleaseDibImage(&image);
  }
  // kovaconv with args, killed by SIGALRM when it hangs (an alarm survives
  // exec); its exit status, or -1 when it did not exit.
  int KovaconvWithin(const std::vector<std::string>& args, std::string* err) {
    std::string errPath = Path(".stderr");
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv{const_cast<char*>(KOVACONV_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (!freopen(errPath.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(99);
      alarm(kHangGuardSeconds);
      execv(KOVACONV_PATH, argv.data());
      _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *err = tooltest::ReadText(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  tooltest::Dc dc;
  std::string dir;
};

}  // namespace

// A FIFO would keep the open waiting for a writer: it is refused at once.
TEST_F(UnsafeFilesTest, AFifoNamedAsInputIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Path("pipe.mag").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0600), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Path("pipe.mag"), Path("out.png")},
        {Path("pipe.png"), Path("out.pi")},
        {"--info", Path("pipe.mag")},
        {"--thumbnail", "128", Path("pipe.mag"), Path("out.png")}}) {
    std::string err;
    EXPECT_EQ(KovaconvWithin(args, &err), 1) << args[0] << " " << args[1];
    EXPECT_NE(err.find("cannot open the file"), std::string::npos) << err;
  }
  EXPECT_FALSE(fs::exists(Path("out.png")) || fs::exists(Path("out.pi")));
}

// A file manager runs the thumbnailer on any file its name or first bytes
// call a picture: a huge one (sparse, 3 GB) is refused from its header,
// before the rest is read, and memory stays small. Its header may be no
// picture's, or a sound one whose picture needs a small part of the file.
TEST_F(UnsafeFilesTest, TheThumbnailerRefusesAHugeFileFromItsHeader) {
  constexpr off_t kHuge = off_t{3} << 30;
  constexpr long kMostKb = 100 * 1024;
  WriteMag(Path("sound.mag"), "MAKI02  KOVA", "");
  KovaImage image{};
  image.width = 32;
  image.height = 8;
  image.colors = 16;
  std::vector<uint8_t> pixels(32 * 8, 3);
  image.pixels = pixels.data();
  void* pi = nullptr;
  size_t piSize = 0;
  ASSERT_TRUE(kova_encode(&image, KOVA_FORMAT_PI, &pi, &piSize, nullptr));
  test::WriteBytes(Path("sound.pi"), test::Bytes(static_cast<BYTE*>(pi), static_cast<BYTE*>(pi) + piSize));
  kova_free(pi);
  test::WriteBytes(Path("signature.mag"), {'M', 'A', 'K', 'I', '0', '2', ' ', ' '});
  const struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"signature.mag", "damaged header"},
      {"sound.mag", "longer than a picture of its header can be"},
      {"sound.pi", "longer than a picture of its header can be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(truncate(Path(c.file).c_str(), kHuge), 0);
    tooltest::RunResult r;
    const long peak =
        tooltest::PeakOfProgramKb(KOVACONV_PATH, {"--thumbnail", "128", Path(c.file), Path("out.png")}, dir, &r);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMostKb);
    fs::remove(Path(c.file));
  }
}

// File names are printed with control characters (C0, DEL, C1) and bytes
// that are no UTF-8 escaped, whichever way kovaconv names a file; other
// characters as they are.
TEST_F(UnsafeFilesTest, NamesArePrintedWithControlCharactersEscaped) {
  const std::string name = "x\x1b]0;owned\x07\xc2\x9b\xff\x7f" + tooltest::Utf8(u8"絵") + ".mag";
  const std::string shown = "x\\x1b]0;owned\\x07\\xc2\\x9b\\xff\\x7f" + tooltest::Utf8(u8"絵") + ".mag";
  const std::string missing = Path(name);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{missing, Path("out.png")},
        {"--info", missing},
        {"--thumbnail", "128", missing, Path("out.png")},
        {"-o", Path("out"), missing},
        {"--no-such-option" + name, missing}}) {
    SCOPED_TRACE(args[0]);
    std::string err;
    EXPECT_EQ(KovaconvWithin(args, &err), 1);
    EXPECT_NE(err.find(shown), std::string::npos) << err;
    for (unsigned char c : err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << int(c);
  }
}

// A 256-colour MAG of width x height whose every unit is new pixel data
// (flag A all 0, no flag B): the largest file a picture of that size has.
test::Bytes LiteralMag256(int width, int height) {
  const uint32_t flagA = static_cast<uint32_t>((width / 4 * height + 7) / 8);
  const uint32_t pixelOffset = 32 + 768 + flagA, pixels = static_cast<uint32_t>(width) * height;
  // The identification text, padded, its end, then the header at 33.
  test::Bytes f(33 + pixelOffset + pixels, 0);
  std::memset(f.data(), ' ', 32);
  std::memcpy(f.data(), "MAKI02  ", 8);
  f[32] = 0x1A;
  test::Bytes header{0, 0, 0, 0x80};
  for (int v : {0, 0, width - 1, height - 1}) test::PutLE16(header, static_cast<uint16_t>(v));
  for (uint32_t v : {32u + 768u, pixelOffset, 0u, pixelOffset, pixels}) test::PutLE32(header, v);
  std::copy(header.begin(), header.end(), f.begin() + 33);
  uint32_t seed = 7;
  for (size_t i = 33 + pixelOffset; i < f.size(); ++i) f[i] = static_cast<BYTE>((seed = seed * 1103515245 + 12345) >> 16);
  return f;
}

// Pictures up to 4096 x 4096 pixels become thumbnails, larger ones are
// refused from their header: memory stays small for the largest file of
// the largest picture taken.
TEST_F(UnsafeFilesTest, TheThumbnailerTakesPicturesUpTo4096By4096) {
  for (auto [height, taken] : {std::pair{4096, true}, {4097, false}}) {
    SCOPED_TRACE(height);
    test::WriteBytes(Path("big.mag"), LiteralMag256(4096, height));
    tooltest::RunResult r;
    const long peak =
        tooltest::PeakOfProgramKb(KOVACONV_PATH, {"--thumbnail", "256", Path("big.mag"), Path("out.png")}, dir, &r);
    EXPECT_EQ(r.status, taken ? 0 : 1) << r.err;
    if (!taken) {
      EXPECT_NE(r.err.find("too large for a thumbnail (4096 x 4097 pixels)"), std::string::npos) << r.err;
    }
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 100 * 1024);
  }
}

// A picture's texts are printed with their control characters escaped, so
// an escape sequence in a comment cannot act on the terminal (ESC ] 0 ; ...
// BEL sets its title); line breaks stay.
TEST_F(UnsafeFilesTest, InfoPrintsControlCharactersEscaped) {
  WriteMag(Path("a.mag"), "MAKI02  KOVA \x1b[2J",
           "\x1b]0;owned\x07 one\r\ntwo\x7f\x08\x80three");
  tooltest::RunResult r = tooltest::Run(KOVACONV_PATH, {"--info", Path("a.mag")}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* shown : {"\\x1b[2J\n", "\\x1b]0;owned\\x07 one\ntwo\\x7f\\x08\\x80three\n"})
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\nin\n" << r.out;
  for (unsigned char c : r.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << int(c);
}

// A file of 2 GiB or more is longer than the file calls can count: it is
// too large, not damaged or of another format.
TEST_F(UnsafeFilesTest, AFileOfTwoGibibytesIsTooLarge) {
  for (const char* name : {"big.mag", "big.pi", "big.bmp", "big.png"}) {
    SCOPED_TRACE(name);
    std::string path = Path(name);
    test::WriteBytes(path, {'B', 'M'});
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 31), 0);  // sparse: no disk space taken
    Picture picture;
    std::string reason;
    EXPECT_EQ(ReadPicture(path.c_str(), dc.dc, &picture, &reason), 0);
    EXPECT_EQ(reason, "picture too large");
    fs::remove(path);
  }
}

// A file the user may not write (chmod a-w) is not replaced, in any format,
// and the converter says why. The folder is the writer's own, under /tmp,
// so that only the file's mode stops it.
TEST_F(UnsafeFilesTest, AReadOnlyTargetIsKeptAndTheReasonSaid) {
  WriteMag(Path("a.mag"), "MAKI02  KOVA", "");
  Picture picture;
  std::string reason;
  ASSERT_TRUE(ReadPicture(Path("a.mag").c_str(), dc.dc, &picture, &reason)) << reason;
  char name[] = "/tmp/kova-readonly-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  std::string folder = name;
  for (const char* target : {"pic.mag", "pic.pi", "pic.bmp", "pic.png"}) {
    SCOPED_TRACE(target);
    std::string path = folder + "/" + target;
    test::WriteBytes(path, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    EXPECT_TRUE(AsNormalUser([&] {
      std::string why;
      return !WritePicture(path.c_str(), dc.dc, picture, {}, &why) &&
             why == "no permission to write the file";
    }));
    EXPECT_EQ(test::ReadBytes(path), (test::Bytes{'o', 'l', 'd'}));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
  ReleasePicture(&picture);
  fs::remove_all(folder);
}
