// The message catalogue: the language chosen from the environment, the .mo
// file read once, its texts turned into CP932 (the programs' code page) and
// kept for the program's life.
//
// A .mo file (GNU gettext), little- or big-endian 32-bit words:
//
//   offset  field
//   0       magic 0x950412de
//   4       revision (major 0 or 1)
//   8       N, the number of texts
//   12      O, offset of N (length, offset) pairs: the originals, sorted
//   16      T, offset of N (length, offset) pairs: their translations
//
// Each string is its length in bytes followed by a 0. The first original is
// the empty header; plural forms and contexts are not used here.
#include "messages.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "host.h"

namespace {

constexpr uint32_t kMoMagic = 0x950412de;
constexpr uint32_t kMoMagicSwapped = 0xde120495;
constexpr const char* kDomain = "kova";

struct Catalogue {
  std::string language = "ja";
  std::unordered_map<std::string, std::string> texts;  // CP932 Japanese -> CP932 translation
};

std::string& ChosenLanguage() {
  static std::string chosen;
  return chosen;
}

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The language the environment names: "ja", "en", "fr_FR" (a locale's
// encoding and modifier dropped; C and POSIX are English).
std::string LanguageFromEnvironment() {
  std::string value;
  if (!ChosenLanguage().empty())
    value = ChosenLanguage();
  else if (const char* forced = Variable("KOVA_LANG"))
    value = forced;
  else if (const char* all = Variable("LC_ALL"))
    value = all;
  else if (const char* messages = Variable("LC_MESSAGES"))
    value = messages;
  else if (const char* lang = Variable("LANG"))
    value = lang;
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return "en";
  return value;
}

bool IsJapanese(const std::string& language) {
  return language == "ja" || language.rfind("ja_", 0) == 0;
}

// The folders a catalogue may lie in, in the order they are tried.
std::vector<std::string> CatalogueFolders() {
  if (const char* folder = Variable("KOVA_LOCALEDIR")) return {folder};
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string dir(exe, static_cast<size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return {dir + "locale", dir + "../../share/locale"};
}

std::string ProgramName() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "kova";
  return path.substr(path.rfind('/') + 1);
}

uint32_t Word(const std::vector<char>& file, size_t at, bool swapped) {
  uint32_t w;
  std::memcpy(&w, file.data() + at, sizeof w);
  return swapped ? __builtin_bswap32(w) : w;
}

// The string of pair `index` of the table at `table`; false when it lies
// outside the file or is not 0-terminated.
bool StringAt(const std::vector<char>& file, uint32_t table, uint32_t index, bool swapped,
              std::string* out) {
  uint64_t pair = uint64_t{table} + uint64_t{index} * 8;
  if (pair + 8 > file.size()) return false;
  uint32_t length = Word(file, pair, swapped), offset = Word(file, pair + 4, swapped);
  if (uint64_t{offset} + length + 1 > file.size() || file[offset + length] != 0) return false;
  out->assign(file.data() + offset, length);
  return true;
}

// Reads a .mo file into texts; false when it is missing or malformed.
bool ReadCatalogue(const std::string& path, Catalogue* catalogue) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 20) return false;
  uint32_t magic;
  std::memcpy(&magic, file.data(), sizeof magic);
  if (magic != kMoMagic && magic != kMoMagicSwapped) return false;
  bool swapped = magic == kMoMagicSwapped;
  if ((Word(file, 4, swapped) >> 16) > 1) return false;
  uint32_t count = Word(file, 8, swapped);
  uint32_t originals = Word(file, 12, swapped), translations = Word(file, 16, swapped);
  for (uint32_t i = 0; i < count; ++i) {
    std::string original, translation, key, value;
    if (!StringAt(file, originals, i, swapped, &original) ||
        !StringAt(file, translations, i, swapped, &translation))
      return false;
    // The header, plural forms and contexts carry a 0 or 0x04; an empty
    // translation is one not made yet.
    if (original.empty() || translation.empty() ||
        original.find_first_of(std::string("\0\x04", 2)) != std::string::npos)
      continue;
    // Text that CP932 cannot hold stays Japanese.
    if (host::Cp932FromUtf8(original, key) && host::Cp932FromUtf8(translation, value))
      catalogue->texts.emplace(std::move(key), std::move(value));
  }
  return true;
}

Catalogue Load() {
  Catalogue catalogue;
  std::string wanted = LanguageFromEnvironment();
  if (IsJapanese(wanted)) return catalogue;
  // fr_FR, then fr, then English.
  std::vector<std::string> candidates = {wanted};
  std::string base = wanted.substr(0, wanted.find('_'));
  if (base != wanted) candidates.push_back(base);
  if (base != "en") candidates.push_back("en");
  std::vector<std::string> folders = CatalogueFolders();
  for (const std::string& language : candidates)
    for (const std::string& folder : folders) {
      Catalogue found;
      if (!ReadCatalogue(folder + "/" + language + "/LC_MESSAGES/" + kDomain + ".mo", &found))
        continue;
      found.language = language;
      return found;
    }
  std::fprintf(stderr, "%s: no message catalogue %s.mo for \"%s\" in %s: texts stay Japanese\n",
               ProgramName().c_str(), kDomain, wanted.c_str(),
               folders.empty() ? "(no folder)" : folders.front().c_str());
  return catalogue;
}

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue = Load();
  return catalogue;
}

}  // namespace

const char* Tr(const char* japanese) {
  if (!japanese || !*japanese) return japanese;
  const Catalogue& c = TheCatalogue();
  auto found = c.texts.find(japanese);
  return found == c.texts.end() ? japanese : found->second.c_str();
}

bool SpeaksJapanese() { return TheCatalogue().language == "ja"; }

const char* MessageLanguage() { return TheCatalogue().language.c_str(); }

void ChooseMessageLanguage(const char* language) { ChosenLanguage() = language ? language : ""; }
