// The Debian package as Debian sees it: every piece where Debian's Qt,
// GdkPixbuf, shared-mime-info, menus, icon themes and man look for it,
// dependencies computed from the binaries, the caches left to the triggers
// of the packages that own them, lintian without errors; and, unpacked into
// a scratch root, its thumbnailer and Qt plug-in work from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using desktoptest::FindProgram;
using desktoptest::RunResult;

const std::string kPackage = KOVA_PACKAGE_DIR "/kova_" KOVA_VERSION "_amd64.deb";

std::string Text(const std::string& path) {
  test::Bytes bytes = test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The package's paths ("usr/bin/kova"), from dpkg-deb --contents.
std::set<std::string> Contents() {
  RunResult r = desktoptest::Run("dpkg-deb", {"--contents", kPackage});
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> paths;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find(" ./");
    if (at == std::string::npos) continue;
    std::string path = line.substr(at + 3);
    path = path.substr(0, path.find(" -> "));
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (!path.empty()) paths.insert(path);
  }
  return paths;
}

// The package unpacked into a scratch root, once for the suite.
const std::string& UnpackedRoot() {
  static const std::string root = [] {
    const std::string r = desktoptest::ProcessScratchDir("deb-root");
    RunResult x = desktoptest::Run("dpkg-deb", {"-x", kPackage, r});
    EXPECT_EQ(x.status, 0) << x.err;
    return r;
  }();
  return root;
}

TEST(DebianPackage, EveryPieceLandsWhereDebianLooks) {
  const std::string qtPlugins = desktoptest::Run(KOVA_QT_READ_HELPER, {"--plugins"}).out;
  ASSERT_FALSE(qtPlugins.empty());
  const std::string qt = qtPlugins.substr(1, qtPlugins.find('\n') - 1);  // without "/"
  const std::string pixbuf = std::string(KOVA_PIXBUF_MODULE_DIR).substr(1);
  const std::string arch = "usr/" KOVA_ARCH_LIB_DIR;
  const std::set<std::string> contents = Contents();
  for (const std::string& path : {
           std::string("usr/bin/kova"), std::string("usr/bin/kovafile"), std::string("usr/bin/kovaconv"),
           std::string("usr/bin/deckovas"), std::string("usr/lib/kova/kova"), std::string("usr/lib/kova/kova.hlp"),
           std::string("usr/lib/kova/deckova.so"), std::string("usr/lib/kova/libkovaplatform.so"),
           arch + "/libkovacodec.so.1", std::string("usr/include/kova_codec.h"),
           qt + "/imageformats/libkova.so", pixbuf + "/libpixbufloader-kova.so",
           std::string("usr/share/mime/packages/kova.xml"), std::string("usr/share/applications/kova.desktop"),
           std::string("usr/share/applications/kovafile.desktop"),
           std::string("usr/share/thumbnailers/kova.thumbnailer"),
           std::string("usr/share/icons/hicolor/scalable/apps/kova.svg"),
           std::string("usr/share/icons/hicolor/scalable/apps/kovafile.svg"),
           std::string("usr/share/icons/hicolor/16x16/apps/kova.png"),
           std::string("usr/share/icons/hicolor/256x256/apps/kovafile.png"),
           std::string("usr/share/man/man1/kova.1.gz"), std::string("usr/share/man/man1/kovafile.1.gz"),
           std::string("usr/share/man/man1/kovaconv.1.gz"), std::string("usr/share/man/man1/deckovas.1.gz"),
           std::string("usr/share/doc/kova/copyright"), std::string("usr/share/doc/kova/changelog.gz")})
    EXPECT_TRUE(contents.count(path)) << path;
  // Nothing outside /usr.
  for (const std::string& path : contents) EXPECT_EQ(path.rfind("usr", 0), 0u) << path;
}

// The dependencies come from the binaries; the caches are refreshed by the
// triggers of shared-mime-info, desktop-file-utils, hicolor-icon-theme and
// libgdk-pixbuf (interest in the folders above), so no maintainer script
// runs their tools; the shared library folder asks for ldconfig's trigger.
TEST(DebianPackage, DependsOnWhatItsBinariesUseAndLeavesCachesToTriggers) {
  RunResult depends = desktoptest::Run("dpkg-deb", {"--field", kPackage, "Depends"});
  ASSERT_EQ(depends.status, 0) << depends.err;
  std::set<std::string> names;
  std::istringstream list(depends.out);
  for (std::string item; std::getline(list, item, ',');) {
    std::istringstream words(item);
    std::string name;
    words >> name;
    names.insert(name);
  }
  for (const char* library : {"libc6", "libstdc++6", "libqt6gui6", "libqt6widgets6", "libgdk-pixbuf-2.0-0",
                              "libpng16-16", "libxcb1"})
    EXPECT_TRUE(names.count(library)) << library << " in " << depends.out;
  const std::string control = desktoptest::ProcessScratchDir("deb-control");
  ASSERT_EQ(desktoptest::Run("dpkg-deb", {"--control", kPackage, control}).status, 0);
  EXPECT_EQ(Text(control + "/triggers"), "activate-noawait ldconfig\n");
  for (const auto& entry : fs::directory_iterator(control)) {
    const std::string text = Text(entry.path().string());
    for (const char* tool : {"update-mime-database", "update-desktop-database", "gtk-update-icon-cache",
                             "gdk-pixbuf-query-loaders"})
      EXPECT_EQ(text.find(tool), std::string::npos) << entry.path() << " runs " << tool;
  }
}

TEST(DebianPackage, LintianFindsNoErrors) {
  const std::string lintian = FindProgram("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian missing (scripts/setup.sh installs it)";
  RunResult r = desktoptest::Run(lintian, {"--no-cfg", kPackage});
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  EXPECT_NE(r.status, 2) << r.err;  // lintian itself failed
}

// The unpacked thumbnailer runs as its entry says, called as Xfce's tumbler
// calls it (the output made and held open first, read through that handle
// afterwards), finding libkovacodec in the unpacked root.
TEST(DebianPackage, TheUnpackedThumbnailerWorksFromItsRoot) {
  const std::string root = UnpackedRoot();
  const std::string text = Text(root + "/usr/share/thumbnailers/kova.thumbnailer");
  ASSERT_NE(text.find("Exec=kovaconv --thumbnail %s %i %o"), std::string::npos) << text;
  const std::string scratch = test::ScratchDir("deb-thumbnail");
  for (const char* picture : {"garden.pi", "landscape.mag"}) {
    SCOPED_TRACE(picture);
    std::string out = scratch + "/tumbler-XXXXXX";
    int held = mkstemp(out.data());
    ASSERT_GE(held, 0);
    // No library path: the program finds its own libraries beside itself.
    RunResult r = desktoptest::Run(root + "/usr/bin/kovaconv", {"--thumbnail", "128", KOVA_SOURCE_DIR "/samples/" + std::string(picture), out},
                      {"LD_LIBRARY_PATH="});
    EXPECT_EQ(r.status, 0) << r.err;
    uint8_t head[24] = {};
    ASSERT_EQ(pread(held, head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
    close(held);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    const uint32_t width = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
    EXPECT_EQ(width, 128u);
  }
}

// A Qt program with the unpacked plug-in folder alone reads MAG and Pi; the
// plug-in and the GdkPixbuf loader find the unpacked libkovacodec.
TEST(DebianPackage, TheUnpackedQtPluginReadsMagAndPi) {
  const std::string root = UnpackedRoot();
  const std::string qtPlugins = desktoptest::Run(KOVA_QT_READ_HELPER, {"--plugins"}).out;
  const std::string plugins = root + qtPlugins.substr(0, qtPlugins.find('\n'));
  struct Case {
    const char* picture;
    const char* answer;
  } cases[] = {{"landscape.mag", "mag 640 400"}, {"garden.pi", "pi 400 300"}};
  for (const Case& c : cases) {
    RunResult r = desktoptest::Run(KOVA_QT_READ_HELPER, {plugins, KOVA_SOURCE_DIR "/samples/" + std::string(c.picture)},
                      {"LD_LIBRARY_PATH="});
    EXPECT_EQ(r.status, 0) << c.picture << ": " << r.out << r.err;
    EXPECT_EQ(r.out, std::string(c.answer) + "\n");
  }
  const std::string ldd = FindProgram("ldd");
  if (ldd.empty()) return;
  for (const std::string& module :
       {plugins + "/imageformats/libkova.so", root + KOVA_PIXBUF_MODULE_DIR "/libpixbufloader-kova.so"}) {
    RunResult r = desktoptest::Run(ldd, {module}, {"LD_LIBRARY_PATH="});
    const std::string key = "libkovacodec.so.1 => ";
    size_t at = r.out.find(key);
    ASSERT_NE(at, std::string::npos) << module << ":\n" << r.out;
    at += key.size();
    EXPECT_EQ(fs::canonical(r.out.substr(at, r.out.find(' ', at) - at)),
              fs::canonical(root + "/usr/" KOVA_ARCH_LIB_DIR "/libkovacodec.so.1"))
        << module;
  }
}

}  // namespace
