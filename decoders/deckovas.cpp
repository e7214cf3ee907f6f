// deckovas: the set-up program of the decoder plug-ins. It checks that
// deckova.so, deckpi.so and deckdib.so are in one folder and each exports
// ImageDecode, then records that folder's deckova.so as "DecKovaPath" in
// [KovaFiler] of the user's kova.ini, where the filer looks for it. The
// viewer's filer settings dialog starts it without arguments.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "image_decode.h"
#include "kernel.h"
#include "settings.h"
#include "shell_exec.h"

namespace {

constexpr char kHelp[] =
    "Usage: deckovas [FOLDER]\n"
    "\n"
    "Sets up the thumbnail decoders of the filer kovafile: checks that the\n"
    "plug-ins deckova.so (MAG), deckpi.so (Pi) and deckdib.so (BMP) are in\n"
    "FOLDER and each exports ImageDecode, then writes the full path of\n"
    "deckova.so as DecKovaPath in section [KovaFiler] of kova.ini (the user's\n"
    "settings file, or the file the environment variable KOVA_INI names).\n"
    "FOLDER defaults to the folder deckovas itself is in.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit status: 0 when the plug-ins were found and the path written, 1 otherwise.\n";

constexpr const char* kPlugins[] = {"deckova.so", "deckpi.so", "deckdib.so"};

// The CP932 text as UTF-8 for the terminal (as it stands if it is not CP932).
std::string Show(const std::string& text) {
  std::string utf8;
  return host::Utf8FromCp932(text, utf8) ? utf8 : text;
}

constexpr const char* kSettingsName = "kova.ini";

// The settings file the kernel writes to, for the report only.
std::string SettingsFile() {
  std::string path;
  if (!host::UserProfilePath(kSettingsName, path))
    return std::string(kSettingsName) + " (no home folder)";
  return path;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "deckovas: %s\n", message.c_str());
  return 1;
}

// The plug-ins' folder (CP932, no trailing "/"): the argument made absolute,
// or the folder of this program. False after a message.
bool PluginFolder(const char* argument, std::string& folder) {
  if (!argument) {
    char self[MAX_PATH_BYTES];
    if (!GetModuleFileName(0, self, sizeof self)) {
      Fail("cannot tell which folder deckovas is in");
      return false;
    }
    folder = self;
    folder.erase(folder.find_last_of('/') + 1);
  } else {
    char resolved[PATH_MAX];
    struct stat st;
    if (!realpath(argument, resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
      Fail(std::string(argument) + ": no such folder");
      return false;
    }
    if (!host::Cp932FromUtf8(resolved, folder)) {
      Fail(std::string(resolved) + ": the path has no Shift-JIS (CP932) form");
      return false;
    }
  }
  if (!folder.empty() && folder.back() == '/') folder.pop_back();  // "/" itself becomes ""
  return true;
}

// Loads the plug-in at path and looks for ImageDecode. False after a message.
bool CheckPlugin(const std::string& path) {
  HINSTANCE module = LoadLibrary(path.c_str());
  if (module < kModuleErrorLimit) {
    Fail(Show(path) + ": missing or not a loadable library");
    return false;
  }
  bool exported = GetProcAddress(module, kImageDecodeName) != nullptr;
  FreeLibrary(module);
  if (!exported) {
    Fail(Show(path) + ": does not export ImageDecode");
    return false;
  }
  std::printf("found %s\n", Show(path).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* argument = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) return std::puts("deckovas " KOVA_VERSION) < 0;
    if (argv[i][0] == '-' || argument) {
      std::fputs(kHelp, stderr);
      return 1;
    }
    argument = argv[i];
  }
  std::string folder;
  if (!PluginFolder(argument, folder)) return 1;

  bool complete = true;
  for (const char* name : kPlugins) complete = CheckPlugin(folder + "/" + name) && complete;
  if (!complete) return Fail("DecKovaPath not written: the plug-ins are not all in " +
                            Show(folder.empty() ? "/" : folder));

  const std::string path = folder + "/" + kPlugins[0];
  if (path.size() >= static_cast<size_t>(MAX_PATH_BYTES))
    return Fail(Show(path) + ": the path is too long for DecKovaPath");
  if (!WriteSettingText(kSettingFilerDecoderPath, path.c_str(), kSettingsName))
    return Fail("cannot write DecKovaPath to " + SettingsFile());
  std::printf("wrote DecKovaPath=%s to [KovaFiler] of %s\n", Show(path).c_str(),
              SettingsFile().c_str());
  return 0;
}
