// The GdkPixbuf loader, found by GdkPixbuf through a loader cache that
// gdk-pixbuf-query-loaders made for the built loader: every picture reads
// as the system decodes it, whole or fed in pieces. GdkPixbuf picks its
// loader by the MIME type the desktop's database gives the first bytes, so
// Kova's MIME types are installed in a private data folder too.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <unistd.h>

#include <cstdlib>

#include "desktop_fixture.h"
#include "kova_codec.h"

namespace {

using desktoptest::Pixels;

Pixels PixelsOf(GdkPixbuf* pixbuf) {
  Pixels p;
  p.width = gdk_pixbuf_get_width(pixbuf);
  p.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const guchar* c = pixels + y * stride + x * channels;
      p.rgb.push_back({c[0], c[1], c[2]});
    }
  return p;
}

class PixbufLoaderTest : public ::testing::Test {
 protected:
  // GdkPixbuf reads its loader cache once, at its first use in the process.
  static void SetUpTestSuite() {
    const std::string dataHome = desktoptest::PrivateMimeData();
    if (dataHome.empty()) return;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::string query = KOVA_PIXBUF_QUERY_LOADERS;
    if (access(query.c_str(), X_OK) != 0) query = desktoptest::FindProgram("gdk-pixbuf-query-loaders");
    if (query.empty()) return;
    std::vector<std::string> environment;
    if (*KOVA_SANITIZER_PRELOAD)
      environment = {"LD_PRELOAD=" KOVA_SANITIZER_PRELOAD, "ASAN_OPTIONS=detect_leaks=0"};
    desktoptest::RunResult r = desktoptest::Run(query, {KOVA_PIXBUF_LOADER}, environment);
    if (r.status != 0) return;
    cache_ = desktoptest::ProcessScratchDir("pixbuf-cache") + "/loaders.cache";
    test::WriteBytes(cache_, test::Bytes(r.out.begin(), r.out.end()));
    setenv("GDK_PIXBUF_MODULE_FILE", cache_.c_str(), 1);
  }
  void SetUp() override {
    if (cache_.empty()) GTEST_SKIP() << "gdk-pixbuf-query-loaders or update-mime-database did not run "
                                    "(libgdk-pixbuf2.0-bin, shared-mime-info)";
  }
  static std::string cache_;
};

std::string PixbufLoaderTest::cache_;

TEST_F(PixbufLoaderTest, EveryPictureReadsAsTheSystemDecodesIt) {
  for (const std::string& path : desktoptest::Pictures()) {
    SCOPED_TRACE(path);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << (error ? error->message : "");
    EXPECT_TRUE(PixelsOf(pixbuf) == desktoptest::DecodeFile(path));
    g_object_unref(pixbuf);
  }
}

TEST_F(PixbufLoaderTest, PiecesAndTheTypeByContents) {
  for (const std::string& path : desktoptest::Pictures()) {
    SCOPED_TRACE(path);
    test::Bytes bytes = test::ReadBytes(path);
    // No type given: the loader is picked by the first piece's signature.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += 997)
      ok = gdk_pixbuf_loader_write(loader, bytes.data() + at, std::min<size_t>(997, bytes.size() - at), &error);
    ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
    ASSERT_TRUE(ok) << (error ? error->message : "");
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    ASSERT_NE(format, nullptr);
    gchar* name = gdk_pixbuf_format_get_name(format);
    EXPECT_STREQ(name, "kova");
    g_free(name);
    EXPECT_TRUE(PixelsOf(gdk_pixbuf_loader_get_pixbuf(loader)) == desktoptest::DecodeFile(path));
    g_object_unref(loader);
  }
}

TEST_F(PixbufLoaderTest, DamagedFilesFailWithAnError) {
  const std::string dir = test::ScratchDir("pixbuf-damaged");
  struct Case {
    const char* name;
    test::Bytes bytes;
  } cases[] = {
      {"header-only.mag", test::Bytes{'M', 'A', 'K', 'I', '0', '2', ' ', ' ', 1, 2, 3}},
      {"signature-only.pi", test::Bytes{'P', 'i'}},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    test::WriteBytes(path, c.bytes);
    GError* error = nullptr;
    EXPECT_EQ(gdk_pixbuf_new_from_file(path.c_str(), &error), nullptr) << c.name;
    EXPECT_NE(error, nullptr) << c.name;
    if (error) g_error_free(error);
  }
}


// A huge file (sparse, 3 GB) is refused once its header has come, and
// memory stays small: a sound picture's header followed by more than it can
// need, a header of no picture, and a small file of a picture larger than
// 4096 x 4096 pixels. That size itself reads within the same memory.
TEST_F(PixbufLoaderTest, AHugeFileIsRefusedFromItsHeader) {
  const std::string dir = test::ScratchDir("pixbuf-huge");
  const struct Case {
    const char* name;
    test::Bytes start;
    off_t length = off_t{3} << 30;  // made sparse; 0: as it is
  } cases[] = {{"sound.mag", test::ReadBytes(KOVA_SOURCE_DIR "/samples/moon.mag")},
               {"sound.pi", test::ReadBytes(KOVA_SOURCE_DIR "/samples/garden.pi")},
               {"signature.mag", {'M', 'A', 'K', 'I', '0', '2', ' ', ' '}},
               {"8192-square.mag", desktoptest::FlatMag256(8192, 8192), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    test::WriteBytes(path, c.start);
    if (c.length) {
      ASSERT_EQ(truncate(path.c_str(), c.length), 0);
    }
    bool refused = false;
    const long growth = test::PeakGrowthKb(
        [&] {
          GError* error = nullptr;
          GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
          if (pixbuf) g_object_unref(pixbuf);
          if (error) g_error_free(error);
          return pixbuf == nullptr && error != nullptr;
        },
        &refused);
    EXPECT_TRUE(refused);
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 100 * 1024);
  }
  const std::string largest = dir + "/4096-square.mag";
  test::WriteBytes(largest, desktoptest::FlatMag256(4096, 4096));
  bool read = false;
  const long growth = test::PeakGrowthKb(
      [&] {
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(largest.c_str(), nullptr);
        const bool whole = pixbuf && gdk_pixbuf_get_width(pixbuf) == 4096 && gdk_pixbuf_get_height(pixbuf) == 4096;
        if (pixbuf) g_object_unref(pixbuf);
        return whole;
      },
      &read);
  EXPECT_TRUE(read);
  EXPECT_LT(growth, 100 * 1024);
}


// Fed in pieces, a picture may be followed by bytes up to the most its
// header allows, and reads as without them; one byte more is refused as it
// comes, whether it ends a piece or starts one.
TEST_F(PixbufLoaderTest, PiecesPastWhatTheHeaderAllowsAreRefused) {
  for (const char* name : {"moon.mag", "garden.pi"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(KOVA_SOURCE_DIR "/samples/") + name;
    test::Bytes bytes = test::ReadBytes(path);
    uint64_t bound = 0;
    ASSERT_TRUE(kova_max_file_size(bytes.data(), bytes.size(), KOVA_FORMAT_UNKNOWN, &bound, nullptr));
    bytes.resize(bound, 0);
    for (size_t extra : {0, 1}) {
      for (size_t piece : {size_t{997}, bytes.size() + extra}) {
        test::Bytes fed = bytes;
        fed.resize(bytes.size() + extra, 0);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        GError* error = nullptr;
        bool ok = true;
        for (size_t at = 0; ok && at < fed.size(); at += piece)
          ok = gdk_pixbuf_loader_write(loader, fed.data() + at, std::min(piece, fed.size() - at), &error);
        ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
        EXPECT_EQ(ok, extra == 0) << piece << (error ? error->message : "");
        if (ok) {
          EXPECT_TRUE(PixelsOf(gdk_pixbuf_loader_get_pixbuf(loader)) == desktoptest::DecodeFile(path));
        }
        if (error) g_error_free(error);
        g_object_unref(loader);
      }
    }
  }
}

}  // namespace
