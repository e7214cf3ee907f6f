// An archive given where the programs expect a picture or a folder: the
// viewer and the filer both open it as the folder of its first picture.
#pragma once

// When path names an archive that holds a picture (picture_types.h): the
// path of its first one, in the byte order of the members' paths, into out
// (MAX_PATH_BYTES; it may be path itself) and 1. Otherwise 0, out untouched.
int FirstPictureInArchive(const char* path, char* out);

// Why the archive at path, or the member path names, cannot be shown, in
// the programs' words ("書庫が途中で切れています"; a library's own English
// reason as it is), into out (kArchiveTroubleBytes): 1, else 0 when it
// reads or lies in no archive. An archive that reads but holds no picture
// says so.
constexpr int kArchiveTroubleBytes = 160;
int ArchiveTrouble(const char* path, char* out);
