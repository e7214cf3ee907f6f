#include "picture_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// A kind by extension, case aside; a pattern's kind, and the pattern of a
// kind in a path's folder, whatever its last part was.
TEST(PictureTypes, KindsOfNamesAndPatternsAndPatternsOfKinds) {
  const struct {
    const char* name;
    int type;
  } names[] = {{"a.mag", 0}, {"A.PI", 1}, {"x.Mki", 2}, {"/p/q.bmp", 3}, {"a.mag.txt", -1},
               {"mag", -1},  {"", -1},    {"a.pic", -1}};
  for (const auto& n : names) EXPECT_EQ(PictureTypeOf(n.name), n.type) << n.name;

  const struct {
    const char* pattern;
    int type;
  } patterns[] = {{"/p/*.mag", 0},  {"/p/*.BMP", 3},   {"/p/*.bmp;*.mag;*.mki;*.pi", kAllPictureTypes},
                  {"/p/*.BMP;*.MAG;*.MKI;*.PI", kAllPictureTypes}, {"/p/*.txt", -1},
                  {"/p/a.mag", -1}, {"", -1}};
  for (const auto& p : patterns) EXPECT_EQ(PatternType(p.pattern), p.type) << p.pattern;

  const struct {
    const char* path;
    int type;
    const char* pattern;
  } made[] = {{"/p/a.mag", kAllPictureTypes, "/p/*.bmp;*.mag;*.mki;*.pi"},
              {"/p/*.bmp;*.mag;*.mki;*.pi", 1, "/p/*.pi"},
              {"/p/*.mag", 2, "/p/*.mki"},
              {"/p/", 3, "/p/*.bmp"}};
  for (const auto& m : made) {
    char out[MAX_PATH_BYTES];
    TypePattern(out, m.path, m.type);
    EXPECT_STREQ(out, m.pattern) << m.path;
  }
}

// All kinds: the folder's pictures only, each once; one extension: those
// files, any case. The search stops when asked to.
TEST(PictureTypes, FindPicturesListsAPatternsFilesAndStopsWhenAsked) {
  const std::string dir = test::ScratchDir("picture_types");
  for (const char* name : {"a.mag", "b.PI", "c.mki", "d.bmp", "e.MAG", "notes.txt", "f.png"})
    test::WriteBytes(dir + "/" + name, {'x'});
  auto Find = [](const std::string& pattern) {
    std::vector<std::string> found;
    EXPECT_TRUE(FindPictures(pattern.c_str(), [&found](const char* name) {
      found.push_back(name);
      return true;
    }));
    return found;
  };
  EXPECT_EQ(Find(dir + "/*.bmp;*.mag;*.mki;*.pi"),
            (std::vector<std::string>{"a.mag", "b.PI", "c.mki", "d.bmp", "e.MAG"}));
  EXPECT_EQ(Find(dir + "/*.mag"), (std::vector<std::string>{"a.mag", "e.MAG"}));
  EXPECT_EQ(Find(dir + "/*.txt"), (std::vector<std::string>{"notes.txt"}));
  int seen = 0;
  EXPECT_FALSE(FindPictures((dir + "/*.bmp;*.mag;*.mki;*.pi").c_str(), [&seen](const char*) {
    return ++seen < 2;
  }));
  EXPECT_EQ(seen, 2);
}

}  // namespace
