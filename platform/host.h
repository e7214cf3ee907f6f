// The host boundary: conversions between the platform's CP932 text and the
// host's UTF-8, and the mapping of CP932 paths onto the host file system.
// Used inside the platform layer and by headless tools that take UTF-8 from
// their command line.
#pragma once

#include <string>
#include <vector>

namespace host {

// CP932 bytes to UTF-8; false (and out unchanged) when text is not valid CP932.
bool Utf8FromCp932(const std::string& text, std::string& out);
// UTF-8 to CP932; false when a character has no CP932 form.
bool Cp932FromUtf8(const std::string& text, std::string& out);

// What a path is resolved for.
enum class PathUse {
  kRead,    // an existing file or folder
  kCreate,  // a file to create or replace
};

// Maps a CP932 path to the host path to open. Stand-in names (below) become
// the real names they stand for. For kRead a component that does not exist
// under its exact name may match one that differs only in ASCII case, the
// exact name being preferred at every level; for kCreate every other
// component is taken exactly as given, so a new file is created under its
// own name or not at all. A path that does not resolve stays as given.
// false when the path cannot be converted or is too long, or runs on into
// an archive file (archive_files.h): a member has no host path.
bool ResolvePath(const char* path, std::string& hostPath, PathUse use = PathUse::kRead);

// One entry of a host folder: its host name and the CP932 name the system
// knows it by, which for a host name that CP932 cannot hold is a stand-in:
// "~", eight hex digits and the name's extension when that is 1 to 8 ASCII
// letters or digits ("~3f2a9c01.mag"), unique in the folder and stable.
struct FolderEntry {
  std::string hostName;
  std::string cp932Name;
};
// Every entry of the host folder dir except "." and ".."; empty when the
// folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& hostDir);

// The CP932 path of an existing host path, with stand-ins for the
// components CP932 cannot hold; false when one of those does not exist or
// the result does not fit MAX_PATH_BYTES.
bool Cp932PathFromHost(const std::string& hostPath, std::string& cp932Path);

// The CP932 path to create the host path under: as Cp932PathFromHost for
// an existing path; for a new name that CP932 cannot hold, its folder's
// CP932 path and a new stand-in, which a file call creating it resolves
// to the real name for the rest of the process. false when the folder does
// not exist or the result does not fit MAX_PATH_BYTES.
bool Cp932PathForNewFile(const std::string& hostPath, std::string& cp932Path);

// CP932 text (a window title, a caption, a dialog line) as UTF-8 for the
// host, with every stand-in in it shown as the real name (also a stand-in
// written in capitals, as the real name in capitals); false when text is
// not valid CP932.
bool DisplayTextFromCp932(const std::string& text, std::string& utf8);

// Host text (UTF-8, as names come from the command line and the file
// system) as a program prints it on a terminal: control characters (C0,
// DEL, C1) and bytes that start no UTF-8 character as \xNN, so that no
// name can act on the terminal; the rest as it is.
std::string TerminalText(const std::string& text);

// The user's own settings file called name (CP932) as a host path: the file
// KOVA_INI names when it is set, else $XDG_CONFIG_HOME/kova/name, else
// ~/.config/kova/name (HomeFolder). false when there is no home folder or
// name has no UTF-8 form.
bool UserProfilePath(const std::string& name, std::string& hostPath);

// The user's home folder: HOME when it is an absolute path, else the user
// database's entry; empty when neither gives one.
std::string HomeFolder();

// The folder the XDG variable names when it holds an absolute path, else
// HomeFolder() + fallback ("/.cache"); false when there is no home folder.
bool XdgFolder(const char* variable, const char* fallback, std::string& folder);

// The folder of the copies of dragged archive members: the user's cache
// folder + "/kova/drag".
bool DragCopiesFolder(std::string& folder);

}  // namespace host
