// Replacing a file whole, for the created files of the file calls and for
// the settings files; and writing a file in place, for a caller that holds
// the file open and reads what was written through its own handle.
//
// A replacement's new contents go to a temporary file in the target's
// folder that takes the target's place (by rename) only when it is
// complete, so the target is at every moment the old file or the new one.
//
// The temporary file has no name while it is written (O_TMPFILE), so a
// writer that is killed leaves nothing behind; a new file is then linked in
// under its own name at once. Only a file that replaces another is named
// ".NAME.PID@HOST.N" for the moment between the link and the rename, and,
// where the file system cannot make unnamed files, while it is written. A
// process's first save into a folder removes such files of this user whose
// process is gone (once: a batch into one folder does not read the folder
// again for every file).
//
// Every call that fails leaves errno saying why (ENOSPC, EROFS, EACCES, ...).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct FileReplacement {
  int fd = -1;            // where the new contents are written
  std::string target;     // the file that is replaced, links resolved
  std::string temporary;  // the temporary file's name, empty while it has none
  bool replaces = false;  // the target existed when the replacement began
};

// path, when it names a symbolic link, as the file the link names (which
// need not exist), so that a write replaces that file and the link stays.
// false for a loop of links, and for a link of another user in a shared
// sticky folder such as /tmp, which is not followed.
bool ResolveWriteTarget(std::string& path);

// Whether the existing file at path (a host path) is one a save leaves
// alone: this process may not write it, or it has no write bit at all
// (chmod a-w), which holds for root too, as editors keep to it.
bool IsWriteProtected(const std::string& path);

// Starts replacing path (a host path). An existing target must be a regular
// file that is not write-protected, and the new file keeps its mode; a new
// file gets newMode less the umask. false when the file may not or cannot
// be replaced (errno EACCES for a write-protected one).
bool BeginReplacement(const std::string& path, mode_t newMode, FileReplacement* replacement);

// Puts the written file in place of the target: flushes it to the disk and
// links it in under the target's name, or, when it replaces a file, under
// a temporary name that is renamed over the target. false when any step
// failed; the target is then unchanged and the temporary file gone. Closes
// the file.
bool CommitReplacement(FileReplacement* replacement);

// Drops the temporary file and closes it; the target stays as it was, and
// errno too.
void AbandonReplacement(FileReplacement* replacement);

// Replaces path (a host path) with size bytes of data as the three calls
// above do it; false when any step failed, the target then unchanged.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t newMode);

// Writes size bytes into the file at path itself (created with newMode less
// the umask when missing), from its start, and cuts it to that size: a
// reader that opened the file before keeps reading the same file and finds
// the new contents. Only a regular file is written. When a write fails the
// file is cut to nothing, so no partial contents are left that a reader
// could take for whole. false on failure.
bool WriteInPlace(const std::string& path, const void* bytes, size_t size, mode_t newMode);
