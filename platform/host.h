// The host boundary: conversions between the platform's CP932 text and the
// host's UTF-8, and the mapping of CP932 paths onto the host file system.
// Used inside the platform layer and by headless tools that take UTF-8 from
// their command line.
#pragma once

#include <string>

namespace host {

// CP932 bytes to UTF-8; false (and out unchanged) when text is not valid CP932.
bool Utf8FromCp932(const std::string& text, std::string& out);
// UTF-8 to CP932; false when a character has no CP932 form.
bool Cp932FromUtf8(const std::string& text, std::string& out);

// Maps a CP932 path to the host path to open. Each component that does not
// exist under its exact name is looked up without regard to ASCII case
// (DOS semantics over a case-sensitive file system). A path that names no
// existing file still resolves: its existing leading components as found,
// the rest as given. false when the path cannot be converted or is too long,
// or runs on into an archive file (archive_files.h).
bool ResolvePath(const char* path, std::string& hostPath);

// The user's own settings file called name (CP932) as a host path: the file
// KOVA_INI names when it is set, else $XDG_CONFIG_HOME/kova/name, else
// ~/.config/kova/name (HomeFolder). false when there is no home folder or
// name has no UTF-8 form.
bool UserProfilePath(const std::string& name, std::string& hostPath);

// The user's home folder: HOME when it is an absolute path, else the user
// database's entry; empty when neither gives one.
std::string HomeFolder();

// The host name of a directory entry in CP932, or false when CP932 cannot
// represent it.
bool EntryNameToCp932(const std::string& hostName, std::string& cp932Name);

}  // namespace host
