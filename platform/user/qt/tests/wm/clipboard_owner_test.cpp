// The X clipboard held by another program (a helper started here): an
// owner that never answers holds up neither the paste item's state nor a
// paste for longer than the clipboard's short bound, and an owner that
// answers has its picture pasted, whole or in parts.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "qt_test_support.h"
#include "test_support.h"
#include "wm_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using qttest::Pump;

// Far below the five seconds an X client commonly waits for an owner, far
// above what a cached answer or the clipboard's own bound takes.
constexpr auto kAtOnce = std::chrono::milliseconds(1500);
constexpr auto kWithinTheBound = std::chrono::milliseconds(3500);
// How long an answering owner may take to be seen, at most.
constexpr auto kOwnerSeen = std::chrono::seconds(10);

class ClipboardOwnerTest : public qttest::QtWindowTest {
 protected:
  void SetUp() override {
    if (!wmtest::SkipReason().empty()) GTEST_SKIP() << wmtest::SkipReason();
    QtWindowTest::SetUp();
  }
  void TearDown() override {
    EndOwner();
    QtWindowTest::TearDown();
  }

  // Starts the helper with args and waits until it holds the clipboard and
  // this program has seen the change.
  void StartOwner(const std::vector<std::string>& args) {
    int changes = 0;
    QMetaObject::Connection seen = QObject::connect(QGuiApplication::clipboard(),
                                                    &QClipboard::dataChanged, [&] { ++changes; });
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    owner_ = fork();
    if (owner_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(out[1], 1);
      std::vector<char*> argv = {const_cast<char*>(KOVA_CLIPBOARD_OWNER)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(KOVA_CLIPBOARD_OWNER, argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    ASSERT_EQ(line, "owner");
    for (auto end = Clock::now() + kOwnerSeen; changes == 0 && Clock::now() < end;) Pump(0);
    QObject::disconnect(seen);
    ASSERT_GT(changes, 0) << "the change of owner was not seen";
  }
  void EndOwner() {
    if (owner_ <= 0) return;
    kill(owner_, SIGTERM);
    waitpid(owner_, nullptr, 0);
    owner_ = 0;
    Pump();
  }
  // The paste item's state once the owner's answer has come (bounded).
  static bool PictureOffered() {
    for (auto end = Clock::now() + kOwnerSeen; Clock::now() < end; Pump(0))
      if (IsClipboardFormatAvailable(CF_DIB)) return true;
    return false;
  }
  std::string File(const char* name) { return dir_ + "/" + name; }

  pid_t owner_ = 0;
  std::string dir_ = test::ScratchDir("clipboard-owner");
};

TEST_F(ClipboardOwnerTest, AnOwnerThatNeverAnswersHoldsUpNothing) {
  StartOwner({"silent"});
  // As a key of the menu's does: the paste item's state, at once.
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_LT(Clock::now() - start, kAtOnce);
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(OpenClipboard(hwnd));
  start = Clock::now();
  EXPECT_EQ(GetClipboardData(CF_DIB), 0) << "no picture";
  EXPECT_LT(Clock::now() - start, kWithinTheBound);
  CloseClipboard();
  // However long it stays silent.
  Pump();
  start = Clock::now();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_LT(Clock::now() - start, kAtOnce);
}

// A noisy picture, so that its PNG file is larger than one part.
QImage NoisyPicture() {
  QImage image(64, 48, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random() & 0xFFFFFF);
  return image;
}

TEST_F(ClipboardOwnerTest, AnAnsweringOwnersPictureIsPasted) {
  const QImage picture = NoisyPicture();
  ASSERT_TRUE(picture.save(QString::fromStdString(File("picture.png")), "PNG"));
  QImage indexed(5, 3, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) indexed.setPixel(x, y, (x + y) % 3);
  ASSERT_TRUE(indexed.save(QString::fromStdString(File("picture.bmp")), "BMP"));
  const test::Bytes bmp = test::ReadBytes(File("picture.bmp"));
  ASSERT_GT(test::ReadBytes(File("picture.png")).size(), 4096u);
  struct Case {
    const char* type;
    const char* file;
    const char* part;  // bytes per part; "0": whole
  } cases[] = {
      {"image/png", "picture.png", "0"},
      {"image/png", "picture.png", "4096"},
      {"image/bmp", "picture.bmp", "0"},
      {"image/bmp", "picture.bmp", "100"},
  };
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " in parts of " + c.part);
    StartOwner({"offer", c.type, File(c.file), c.part});
    ASSERT_TRUE(PictureOffered());
    ASSERT_TRUE(OpenClipboard(hwnd));
    test::Bytes dib = test::BlockBytes(GetClipboardData(CF_DIB));
    CloseClipboard();
    if (std::string(c.type) == "image/bmp") {
      // A BMP file comes as it is, behind its file header.
      EXPECT_EQ(dib, test::Bytes(bmp.begin() + 14, bmp.end()));
    } else {
      ASSERT_GE(dib.size(), 40u + 64 * 3 * 48);
      EXPECT_EQ(dib[4], 64);   // width
      EXPECT_EQ(dib[8], 48);   // height (bottom-up)
      EXPECT_EQ(dib[14], 24);  // bits per pixel
      const uint8_t* top = &dib[40 + 47 * 64 * 3];  // the last row held is the top one
      const QRgb first = picture.pixel(0, 0);
      EXPECT_EQ(top[0], qBlue(first));
      EXPECT_EQ(top[1], qGreen(first));
      EXPECT_EQ(top[2], qRed(first));
    }
    EndOwner();
  }
}

// Our own copy after another program's: offered and pasted back as it was,
// without a question to anybody.
TEST_F(ClipboardOwnerTest, OurOwnCopyTakesTheClipboardBack) {
  StartOwner({"silent"});
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  test::Bytes dib(40 + 8 + 4, 0);  // 1 x 1, 1 bit, two colours
  dib[0] = 40;
  dib[4] = 1;
  dib[8] = 1;
  dib[12] = 1;
  dib[14] = 1;
  dib[40 + 4] = 0xFF;
  dib[48] = 0x80;
  ASSERT_TRUE(OpenClipboard(hwnd));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_DIB, test::GlobalBlock(dib)), 0);
  CloseClipboard();
  Pump();
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(hwnd));
  EXPECT_EQ(test::BlockBytes(GetClipboardData(CF_DIB)), dib);
  CloseClipboard();
  EXPECT_LT(Clock::now() - start, kAtOnce);
}

}  // namespace
