// The settings reader on arbitrary file contents: a few keys are read, one
// key is written and read back. What the write changes must be found again,
// and a key it did not name must read as before (the write keeps every
// other line). Seeds: settings files as the viewer and the filer write them.
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"

namespace {

struct Key {
  const char* section;
  const char* key;
};
constexpr Key kReadKeys[] = {{"Config", "AttrX"}, {"Config", "LastView"}, {"KovaFiler", "AttrX"},
                             {"kovafiler", "singleclick"}};
constexpr Key kWritten = {"Config", "AttrY"};
constexpr const char* kWrittenValue = "-1234";
constexpr int kValueBytes = 300;  // a value longer than any buffer the programs pass

void ReadAll(char (*values)[kValueBytes], const char* path) {
  int i = 0;
  for (const Key& k : kReadKeys) {
    GetPrivateProfileString(k.section, k.key, "<none>", values[i++], kValueBytes, path);
    GetPrivateProfileInt(k.section, k.key, -7, path);
  }
}

void WriteSeeds() {
  const char* seeds[] = {
      ("[Config]\nAttrX=100\nAttrY=-20\nLastView=/home/u/\x89\xe6/a.mag\n\n[KovaFiler]\n"
       "AttrX=300\nSingleClick=1\n"),
      "\xEF\xBB\xBF; settings\r\n[config]\r\nattrx = 7 \r\n[Config]\r\nAttrX=8\r\n",
      "[KovaFiler\nAttrX=\n=5\n[]\n[Config]LastView=x\n",
  };
  int n = 0;
  for (const char* s : seeds)
    fuzz::WriteSeed("seed" + std::to_string(n++) + ".ini", s, std::strlen(s));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratch(data, size, ".ini");
  static char before[std::size(kReadKeys)][kValueBytes], after[std::size(kReadKeys)][kValueBytes];
  ReadAll(before, path.c_str());
  if (WritePrivateProfileString(kWritten.section, kWritten.key, kWrittenValue, path.c_str())) {
    if (GetPrivateProfileInt(kWritten.section, kWritten.key, 0, path.c_str()) != -1234) {
      std::fprintf(stderr, "a written key does not read back\n");
      std::abort();
    }
    ReadAll(after, path.c_str());
    for (size_t i = 0; i < std::size(kReadKeys); ++i)
      if (std::strcmp(before[i], after[i]) != 0) {
        std::fprintf(stderr, "writing %s changed %s: \"%s\" -> \"%s\"\n", kWritten.key,
                     kReadKeys[i].key, before[i], after[i]);
        std::abort();
      }
  }
  fuzz::CheckNoHandleLeak();
  return 0;
}
