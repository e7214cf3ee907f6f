// What the desktop is told about Kova: the MIME types classify the pictures
// (shared-mime-info's tools on a private data folder), the menu entries are
// valid, the programs answer --help and --version without a display, and an
// install into a prefix puts everything where the desktop looks.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <set>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using desktoptest::FindProgram;

using desktoptest::RunResult;

// The content type gio gives path, with the MIME database under dataHome.
std::string ContentType(const std::string& gio, const std::string& dataHome, const std::string& path) {
  RunResult r = desktoptest::Run(gio, {"info", "-a", "standard::content-type", path}, {"XDG_DATA_HOME=" + dataHome});
  const std::string key = "standard::content-type: ";
  size_t at = r.out.find(key);
  if (at == std::string::npos) return "(none: " + r.err + ")";
  return r.out.substr(at + key.size(), r.out.find('\n', at) - at - key.size());
}

TEST(DesktopFiles, MimeTypesClassifyThePicturesByNameAndByContents) {
  const std::string gio = FindProgram("gio"), dataHome = desktoptest::PrivateMimeData();
  if (gio.empty() || dataHome.empty()) GTEST_SKIP() << "update-mime-database or gio missing (shared-mime-info, libglib2.0-bin)";

  const std::string renamed = test::ScratchDir("mime-renamed");
  int index = 0;
  for (const std::string& path : desktoptest::Pictures()) {
    SCOPED_TRACE(path);
    const std::string type = path.ends_with(".mag")   ? "image/x-mag"
                             : path.ends_with(".mki") ? "image/x-mki"
                                                      : "image/x-pi";
    EXPECT_EQ(ContentType(gio, dataHome, path), type);
    // Without its extension the signature tells.
    const std::string bare = renamed + "/picture" + std::to_string(index++);
    fs::copy_file(path, bare);
    EXPECT_EQ(ContentType(gio, dataHome, bare), type);
  }
  // "Pi" at the start of a text file is not enough to make it a picture
  // when its name says otherwise.
  test::WriteBytes(renamed + "/notes.txt", test::Bytes{'P', 'i', 'e', 's', '\n'});
  EXPECT_EQ(ContentType(gio, dataHome, renamed + "/notes.txt"), "text/plain");
}

TEST(DesktopFiles, MenuEntriesAreValid) {
  const std::string validate = FindProgram("desktop-file-validate");
  if (validate.empty()) GTEST_SKIP() << "desktop-file-validate missing (desktop-file-utils)";
  for (const char* entry : {"kova.desktop", "kovafile.desktop"}) {
    RunResult r = desktoptest::Run(validate, {std::string(KOVA_SOURCE_DIR "/data/") + entry});
    EXPECT_EQ(r.status, 0) << entry << ": " << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "") << entry;
  }
}

// The entries claim the formats Kova is for and nothing of the desktop's
// own: no folders (the file manager keeps them), no BMP.
TEST(DesktopFiles, EntriesClaimOnlyMagPiAndMki) {
  for (const char* entry : {"kova.desktop", "kovafile.desktop", "kova.thumbnailer"}) {
    SCOPED_TRACE(entry);
    const test::Bytes bytes = test::ReadBytes(std::string(KOVA_SOURCE_DIR "/data/") + entry);
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("\nMimeType=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + 1, text.find('\n', at + 1) - at - 1), "MimeType=image/x-mag;image/x-pi;image/x-mki;");
  }
}

TEST(DesktopFiles, ProgramsAnswerHelpAndVersionWithoutADisplay) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{KOVA_PROGRAM_DIR "/kova", "kova"},
               {KOVA_PROGRAM_DIR "/kovafile", "kovafile"},
               {KOVA_PROGRAM_DIR "/kovaconv", "kovaconv"},
               {KOVA_PROGRAM_DIR "/deckovas", "deckovas"}};
  // A display that is not there: a program that reached for it would fail.
  const std::vector<std::string> noDisplay = {"DISPLAY=:4711", "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY="};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult help = desktoptest::Run(c.path, {"--help"}, noDisplay);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + c.name, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    RunResult version = desktoptest::Run(c.path, {"--version"}, noDisplay);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(c.name) + " " KOVA_VERSION "\n");
  }
}

// The icons: each size its own picture. 32 pixels is the programs' pixel
// picture itself (a few opaque colours, no soft edges), 16 that picture
// reduced; the larger sizes are rendered from the drawings, so their slanted
// edges are smooth: many colours, where an enlarged picture keeps its few.
TEST(DesktopFiles, IconsAreDrawnForTheirSizes) {
  for (const char* program : {"kova", "kovafile"})
    for (int size : {16, 32, 48, 64, 128, 256}) {
      const std::string path = std::string(KOVA_BUILD_DIR "/icons/hicolor/") + std::to_string(size) + "x" +
                               std::to_string(size) + "/apps/" + program + ".png";
      SCOPED_TRACE(path);
      GError* error = nullptr;
      GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.c_str(), &error);
      ASSERT_NE(icon, nullptr) << (error ? error->message : "");
      EXPECT_EQ(gdk_pixbuf_get_width(icon), size);
      EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
      std::set<uint32_t> colours;
      bool soft = false;
      const int channels = gdk_pixbuf_get_n_channels(icon), stride = gdk_pixbuf_get_rowstride(icon);
      const guchar* pixels = gdk_pixbuf_read_pixels(icon);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const guchar* p = pixels + y * stride + x * channels;
          const int alpha = channels == 4 ? p[3] : 255;
          soft |= alpha != 0 && alpha != 255;
          if (alpha == 255) colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
      g_object_unref(icon);
      if (size == 32) {
        EXPECT_FALSE(soft);
        EXPECT_LE(colours.size(), 10u);
      } else if (size > 32) {
        EXPECT_GT(colours.size(), 20u);
      }
    }
  for (const char* program : {"kova", "kovafile"})
    EXPECT_TRUE(fs::exists(std::string(KOVA_BUILD_DIR "/icons/hicolor/scalable/apps/") + program + ".svg"));
}

TEST(DesktopFiles, InstallPutsEachPieceWhereTheDesktopLooks) {
  const std::string prefix = test::ScratchDir("install") + "/prefix";
  RunResult r = desktoptest::Run(KOVA_CMAKE, {"--install", KOVA_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string arch = prefix + "/" KOVA_ARCH_LIB_DIR;
  for (const std::string& file :
       {prefix + "/share/mime/packages/kova.xml", prefix + "/share/applications/kova.desktop",
        prefix + "/share/applications/kovafile.desktop", prefix + "/share/thumbnailers/kova.thumbnailer",
        prefix + "/share/icons/hicolor/16x16/apps/kova.png",
        prefix + "/share/icons/hicolor/256x256/apps/kovafile.png",
        prefix + "/share/icons/hicolor/scalable/apps/kova.svg",
        prefix + "/share/man/man1/kova.1.gz", prefix + "/share/man/man1/kovafile.1.gz",
        prefix + "/share/man/man1/kovaconv.1.gz", prefix + "/share/man/man1/deckovas.1.gz",
        prefix + "/include/kova_codec.h", arch + "/libkovacodec.so.1",
        arch + "/qt6/plugins/imageformats/libkova.so",
        arch + "/gdk-pixbuf-2.0/" KOVA_PIXBUF_BINARY_VERSION "/loaders/libpixbufloader-kova.so",
        prefix + "/bin/kova", prefix + "/bin/kovaconv"})
    EXPECT_TRUE(fs::exists(file)) << file;

  // The installed thumbnailer runs as the entry says, finding its library.
  const std::string thumbnail = test::ScratchDir("install-thumbnail") + "/t.png";
  r = desktoptest::Run(prefix + "/bin/kovaconv", {"--thumbnail", "64", KOVA_SOURCE_DIR "/samples/garden.pi", thumbnail});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(thumbnail));
  // The installed plug-ins find libkovacodec in the prefix.
  const std::string ldd = FindProgram("ldd");
  if (ldd.empty()) return;
  for (const std::string& plugin :
       {arch + "/qt6/plugins/imageformats/libkova.so",
        arch + "/gdk-pixbuf-2.0/" KOVA_PIXBUF_BINARY_VERSION "/loaders/libpixbufloader-kova.so"}) {
    r = desktoptest::Run(ldd, {plugin});
    const std::string key = "libkovacodec.so.1 => ";
    size_t at = r.out.find(key);
    ASSERT_NE(at, std::string::npos) << plugin << ":\n" << r.out;
    at += key.size();
    const std::string found = r.out.substr(at, r.out.find(' ', at) - at);
    EXPECT_EQ(fs::canonical(found), fs::canonical(arch + "/libkovacodec.so.1")) << plugin;
  }
}

// make run without a display: the viewer starts on a virtual display,
// where nobody could end it, and the command says so and ends by itself.
TEST(DesktopFiles, MakeRunWithoutADisplayEndsAfterTheViewerStarted) {
  if (FindProgram("xvfb-run").empty()) GTEST_SKIP() << "no xvfb-run";
  constexpr char kHangGuard[] = "120";  // seconds; a run still going then never ends
  const std::string settings = test::ScratchDir("make-run") + "/kova.ini";
  RunResult r = desktoptest::Run(
      "timeout", {kHangGuard, KOVA_SOURCE_DIR "/scripts/run.sh"},
      {"DISPLAY=", "WAYLAND_DISPLAY=", "KOVA_BUILD_DIR=" KOVA_BUILD_DIR, "KOVA_INI=" + settings});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("the viewer started on the virtual display"), std::string::npos) << r.out;
}

}  // namespace
