// kovaconv: converts pictures between MAG, Pi, BMP and PNG (and from MKI) from the command
// line, headless, with the system's own decoders and encoders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "batch_jobs.h"
#include "convert.h"
#include "host.h"
#include "messages.h"
#include "thumbnail.h"

namespace {

// Turns the command line into one of four jobs: printing the help or version, writing a thumbnail,
// describing files, or converting them. main has ParseArguments fill and check an Options, and the
// later steps rely on those checks instead of repeating them. Names and texts arrive as UTF-8 and
// go through the CP932 helpers before the picture functions see them, while messages show the name
// as it was typed. A conversion with -o first settles every input, output name and clash in order,
// then hands the list to RunJobs; without -o a single Convert call does the work. Problems go to
// stderr and any failure makes the exit status 1.
constexpr char kHelp[] =
    "Usage: kovaconv [options] INPUT OUTPUT\n"
    "       kovaconv [options] -o DIR [-t EXT] INPUT...\n"
    "       kovaconv --info FILE...\n"
    "       kovaconv --thumbnail SIZE INPUT OUTPUT.png\n"
    "\n"
    "Converts pictures between MAG (.mag), Pi (.pi), BMP (.bmp) and PNG (.png),\n"
    "and from MKI (.mki, the format before MAG, read only), chosen by the file\n"
    "extensions (any case). MAG, Pi, MKI and BMP files are read by the\n"
    "viewer's own loaders, so the result is the picture the viewer shows (a MAG\n"
    "picture at its rectangle's width, where the viewer shows its rows widened\n"
    "to whole flag bytes); MAG and Pi files are written by its own encoders:\n"
    "MAG of 16 or 256 colours at any width, Pi of 16 colours.\n"
    "True-colour PNG pictures (24 or 32 bits, grey with alpha, 16 bits) and BMP\n"
    "pictures (24 or 32 bits) are\n"    "kept exactly when they have at most as many colours as the output takes\n"
    "(Pi 16, MAG, BMP and PNG 256), else reduced to that many or to --colours.\n"
    "Palette pictures (MAG, Pi, BMP, palette PNG) are reduced only to --colours:\n"
    "without it, one the output cannot hold is refused.\n"
    "\n"
    "  -o DIR        convert every INPUT into the folder DIR (made when missing),\n"
    "                keeping its base name\n"
    "  -t EXT        the extension of the files -o writes: mag, pi, bmp or png\n"
    "                (default png)\n"
    "  --jobs N      with -o, convert N files at a time (default: one for each\n"
    "                processor); the output is the same as one at a time\n"
    "  --author TEXT the author: MAG user name (at most 19 bytes in Shift-JIS,\n"
    "                stored after a blank), Pi author (at most 18 bytes)\n"
    "  --comment TEXT  the MAG comment or the Pi memo (at most 448 bytes)\n"
    "  --colours N   reduce pictures of more colours to at most N (16 or 256):\n"
    "                true-colour PNG and BMP, and palette pictures with more entries in use\n"
    "  --dither      reduce with Floyd-Steinberg error diffusion\n"
    "  --background RRGGBB  the colour transparent PNG pixels are laid on\n"
    "                (hexadecimal, default ffffff: white)\n"
    "  --info        print each FILE's size, colour count, author, memo and, for\n"
    "                MAG, Pi and MKI, its header fields and palette; the headings\n"
    "                follow the language (see --lang), the lines stay the same\n"
    "  --lang LANG   the language of the headings, ja or en (--lang=ja also):\n"
    "                ja prints them as every version did; the default follows\n"
    "                KOVA_LANG, LC_ALL, LC_MESSAGES and LANG\n"
    "  --thumbnail SIZE  write INPUT (MAG, Pi, MKI or BMP, known by its contents, any\n"
    "                name) scaled to fit within SIZE x SIZE pixels, keeping its\n"
    "                aspect and never enlarged, as a true-colour PNG written into\n"
    "                OUTPUT.png itself (a failure leaves it empty): the desktop's\n"
    "                file managers call this for their thumbnails. Only a regular\n"
    "                file is read, of a picture of at most 4096 x 4096 pixels and\n"
    "                no longer than its header allows\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "\n"
    "MAG -> MAG keeps the identification text and comment (MKI -> MAG the machine\n"
    "code and user name), Pi -> Pi the author\n"
    "and memo; other conversions write the default identification text and no\n"
    "comment. A Pi file without author and memo gets no comment. PNG files are\n"
    "written as 8-bit palette images with one entry per colour of the picture;\n"
    "PNG palette and grey images of up to 8 bits are read. Texts and file names\n"
    "are taken as UTF-8 and stored as Shift-JIS (CP932); a text that has no\n"
    "Shift-JIS form is refused (file names need none).\n"
    "\n"
    "A picture inside an LZH (.lzh, .lha, .lzs, .pma; also a self-extracting\n"
    ".exe or .com) or ZIP archive is named through the archive, as in\n"
    "pics.lzh/sub/a.mag; with -o, an archive given as INPUT converts every\n"
    "picture in it. Nothing is ever written into an archive.\n"
    "\n"
    "A converted file appears only when it is complete. On an error kovaconv prints\n"
    "one line naming the file and the reason and goes on with the next INPUT.\n"
    "Exit status: 0 when every file converted, 1 otherwise.\n";

// The char pointers point into argv, so they stay valid for the whole run and are not freed. Null
// means the option was not given, which differs from an empty value: --comment "" still counts as
// a comment.
struct Options {
  bool help = false;
  bool version = false;
  const char* thumbnail = nullptr;  // SIZE, as given
  bool info = false;
  const char* author = nullptr;  // UTF-8, as given
  const char* comment = nullptr;
  const char* outDir = nullptr;
  const char* outExt = nullptr;
  const char* colours = nullptr;  // as given; checked into reduction
  const char* background = nullptr;
  ColourReduction reduction;      // colours 0: what the output takes
  const char* jobs = nullptr;     // as given
  const char* language = nullptr;  // --lang, as given
  std::vector<const char*> files;
};

// A name (or other text from the command line) as it is printed.
std::string Shown(const std::string& name) { return host::TerminalText(name); }

// "16" or "256"; "RRGGBB" in hexadecimal.
bool ParseReduction(Options& options) {
  // 0 marks that --colours was not given. Convert later puts the output format's own limit in its
  // place.
  options.reduction.colours = 0;
  if (options.colours) {
    std::string n = options.colours;
    // Comparing the text and not a number refuses forms such as 0256 or 16x, and leaves std::stoi
    // below only two strings, both of which it can parse.
    if (n != "16" && n != "256") {
      std::fprintf(stderr, "kovaconv: --colours takes 16 or 256 (see --help)\n");
      return false;
    }
    options.reduction.colours = std::stoi(n);
  }
  if (options.background) {
    char* end = nullptr;
    unsigned long rgb = std::strtoul(options.background, &end, 16);
    if (std::strlen(options.background) != 6 || *end || !std::isxdigit(static_cast<unsigned char>(options.background[0]))) {
      std::fprintf(stderr, "kovaconv: --background takes RRGGBB in hexadecimal (see --help)\n");
      return false;
    }
    // The number keeps the order of the digits: ff8000 becomes 0xFF8000, with red in bits 16 to 23
    // and blue in the lowest byte.
    options.reduction.background = static_cast<uint32_t>(rgb);
  }
  return true;
}

// The value of --jobs: 1 to kMaxJobs, else 0.
constexpr long kMaxJobs = 1024;
// 0 can stand for a bad value because no valid count is 0. ParseArguments refuses it, so
// RunConvert can call this again and use the result unchecked.
int JobCount(const char* text) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  // end == text catches a text without digits and *end one with something after them, such as 4x.
  // A number too large for long comes back from strtol as LONG_MAX and fails the upper limit.
  return end != text && *end == 0 && n >= 1 && n <= kMaxJobs ? static_cast<int>(n) : 0;
}

// The SIZE of --thumbnail, or 0 when it is not a whole number 1..4096.
int ThumbnailSize(const char* text) {
  // An empty text also leaves *end at 0, so *text is tested as well. 256 gives 256; 256px, 0 and
  // 5000 give 0.
  char* end = nullptr;
  long size = std::strtol(text, &end, 10);
  return *text && !*end && size >= 1 && size <= 4096 ? static_cast<int>(size) : 0;
}

// A language as a catalogue is named: letters, then perhaps _ and a region.
bool LanguageName(const char* text) {
  size_t n = std::strlen(text);
  // Two to 16 characters, the first a letter and the rest letters, digits or underscores in any
  // order. ja and ja_JP pass; ja_JP.UTF-8 does not, because of its dot and hyphen. The casts
  // matter because isalpha and isalnum are undefined for negative char values.
  return n >= 2 && n <= 16 && std::isalpha(static_cast<unsigned char>(text[0])) &&
         std::all_of(text, text + n, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Reads the command line; false after a usage message.
bool ParseArguments(int argc, char** argv, Options& options) {
  // Set by --, after which every argument is a file, so a picture named -a.mag can still be given.
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An empty argument and a lone - count as files too. The empty test comes before arg[0] is
    // looked at.
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(argv[i]);
      continue;
    }
    // Options that take a value only note here which field receives it; the shared step after the
    // chain fetches the value. It stays null for plain switches and for --lang=, which carries its
    // value in the same argument.
    const char** value = nullptr;
    if (arg == "--")
      optionsEnd = true;
    else if (arg == "--help" || arg == "-h")
      options.help = true;
    else if (arg == "--version")
      options.version = true;
    else if (arg == "--thumbnail")
      value = &options.thumbnail;
    else if (arg == "--info")
      options.info = true;
    else if (arg == "--author")
      value = &options.author;
    else if (arg == "--comment")
      value = &options.comment;
    else if (arg == "--colours")
      value = &options.colours;
    else if (arg == "--background")
      value = &options.background;
    else if (arg == "--dither")
      options.reduction.dither = true;
    else if (arg == "-o")
      value = &options.outDir;
    else if (arg == "-t")
      value = &options.outExt;
    else if (arg == "--jobs")
      value = &options.jobs;
    else if (arg == "--lang")
      value = &options.language;
    else if (arg.rfind("--lang=", 0) == 0)
      options.language = argv[i] + 7;
    else {
      std::fprintf(stderr, "kovaconv: unknown option %s (see --help)\n", Shown(argv[i]).c_str());
      return false;
    }
    // The next argument is taken whatever it looks like, so --comment -x stores -x as the comment.
    // An option given twice keeps its last value.
    if (value) {
      if (++i == argc) {
        std::fprintf(stderr, "kovaconv: %s needs a value (see --help)\n", arg.c_str());
        return false;
      }
      *value = argv[i];
    }
  }
  // Help and version skip the checks below, so --help works beside an incomplete command line. An
  // unknown option or a missing value has already failed in the loop.
  if (options.help || options.version) return true;
  // The chain below stops at its first match, so one problem is reported even when several apply.
  // The tests for --thumbnail and --info come first, because the later ones assume a conversion.
  const char* problem = nullptr;
  // Runs before the chain because it prints its own message; it also fills options.reduction from
  // the raw texts.
  if (!ParseReduction(options)) return false;
  if (options.thumbnail && (options.info || options.outDir || options.outExt || options.author ||
                            options.comment || options.colours || options.background ||
                            options.reduction.dither || options.jobs))
    problem = "--thumbnail takes no other options";
  else if (options.thumbnail && options.files.size() != 2)
    problem = "--thumbnail needs SIZE, INPUT and OUTPUT";
  else if (options.thumbnail && ThumbnailSize(options.thumbnail) == 0)
    problem = "--thumbnail takes a SIZE of 1 to 4096 pixels";
  else if (options.info && (options.outDir || options.outExt || options.author || options.comment ||
                       options.colours || options.background || options.reduction.dither))
    problem = "--info takes no other options";
  else if (options.info && options.files.empty())
    problem = "--info needs a FILE";
  else if (options.thumbnail)
    ;
  else if (!options.info && options.outDir && options.files.empty())
    problem = "-o needs at least one INPUT";
  else if (!options.info && !options.outDir && options.outExt)
    problem = "-t goes with -o";
  else if (options.jobs && !options.outDir)
    problem = "--jobs goes with -o";
  else if (options.jobs && JobCount(options.jobs) == 0)
    problem = "--jobs needs a number from 1 to 1024";
  else if (options.language && !LanguageName(options.language))
    problem = "--lang takes a language such as ja or en";
  else if (!options.info && !options.outDir && options.files.size() != 2)
    problem = "give INPUT and OUTPUT, or -o DIR";
  if (problem) {
    std::fprintf(stderr, "kovaconv: %s (see --help)\n", problem);
    return false;
  }
  return true;
}

// Whether the single byte c is a control character that would act on a
// terminal (ESC starts its commands; 0x80 becomes the C1 control U+0080).
// Line breaks and tabs are text.
bool IsControl(BYTE c) {
  return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || c == 0x80;
}

// CP932 text for the terminal, character by character: control characters
// of a file's texts as \xNN, CR LF as a line break, '?' for what has no
// UTF-8 form; a file name's stand-in as the real name.
std::string Utf8ForDisplay(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    BYTE c = static_cast<BYTE>(text[i]);
    // Only the CR of a CR LF pair is dropped, and the LF is copied on the next turn. A CR on its
    // own would move the cursor back over the line, so it falls through to IsControl and is shown
    // as \x0d.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '~' && (i == 0 || text[i - 1] == ' ')) {
      size_t end = std::min(text.find_first_of(" \r\n", i), text.size());
      std::string real;
      if (host::DisplayTextFromCp932(text.substr(i, end - i), real) && real != text.substr(i, end - i)) {
        out += real;
        // The loop's ++i then lands on the blank or line break that ended the word, which is
        // copied as usual.
        i = end - 1;
        continue;
      }
    }
    if (IsControl(c)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
      continue;
    }
    // A lead byte takes its trail byte along, so the tests above never see a trail byte by itself.
    // The pair 81 80 is one character, though 80 alone would be escaped as a control. A lead byte
    // at the very end of the text is tried alone, so nothing past the end is read.
    size_t length = IsDBCSLeadByte(c) && i + 1 < text.size() ? 2 : 1;
    std::string piece;
    out += host::Utf8FromCp932(text.substr(i, length), piece) ? piece : "?";
    i += length - 1;
  }
  return out;
}

bool ToCp932(const char* utf8, std::string& out, const char* what) {
  if (host::Cp932FromUtf8(utf8, out)) return true;
  std::fprintf(stderr, "kovaconv: %s: %s has no Shift-JIS (CP932) form\n", Shown(utf8).c_str(), what);
  return false;
}

// A file name as the system's CP932 path. A name CP932 cannot hold goes by
// its stand-in: an existing file's, or for an output a new one that its
// creation turns into the real name.
bool NameToCp932(const char* utf8, std::string& out, bool output) {
  return host::Cp932FromUtf8(utf8, out) ||
         (output ? host::Cp932PathForNewFile(utf8, out) : host::Cp932PathFromHost(utf8, out));
}

// NameToCp932 with the failure printed at once, for jobs that handle names one by one.
// RunConvert's -o path calls NameToCp932 directly and keeps the failure with its item, so that it
// is reported in turn with the others.
bool FileToCp932(const char* utf8, std::string& out, bool output) {
  if (NameToCp932(utf8, out, output)) return true;
  std::fprintf(stderr, "kovaconv: %s: %s\n", Shown(utf8).c_str(),
               output ? "no such folder" : "no such file or folder");
  return false;
}

// The inputs of -o: each file as given, an archive as its picture members
// ("pics.lzh/sub/a.mag"). An archive without pictures, or one that cannot
// be read, is reported and left out; failures counts it.
std::vector<std::string> ExpandArchives(const std::vector<const char*>& files, int& failures) {
  std::vector<std::string> inputs;
  for (const char* file : files) {
    std::string path, member;
    ffblk found;
    // r is 0 while found holds a member. A name without a CP932 form cannot be searched and gets
    // -1.
    int r = host::Cp932FromUtf8(file, path) ? findmembers(path.c_str(), &found) : -1;
    // Not an archive: the name is passed on even if no such file exists, so the error comes later,
    // with the other conversion failures.
    if (r != 0 && ArchiveOfPath(path.c_str(), nullptr) == 0) {
      inputs.push_back(file);
      continue;
    }
    // Remembering the size shows afterwards whether this archive added any picture; inputs already
    // holds those of earlier arguments.
    size_t before = inputs.size();
    int listed = 0;
    // Every member found is counted in listed, picture or not, because the count is compared with
    // the archive's full member count below. An archive that could not be opened has r other than
    // 0 and skips the loop.
    for (; r == 0; r = findnext(&found), ++listed)
      if (KindOfPath(found.ff_name) != FileKind::kUnknown && host::Utf8FromCp932(found.ff_name, member))
        inputs.push_back(std::string(file) + "/" + member);
    // Members whose paths the file calls cannot hold are not left out unsaid.
    int unlisted = ArchiveMemberCount(path.c_str()) - listed;
    if (unlisted > 0) {
      std::fprintf(stderr, "kovaconv: %s: %d member%s with a path too long to be read (%d bytes or more)\n",
                   Shown(file).c_str(), unlisted, unlisted == 1 ? "" : "s", MAX_PATH_BYTES);
      ++failures;
    }
    if (inputs.size() == before) {
      // The default reason, passed to ArchiveProblem in the same buffer so that a more exact one
      // can take its place.
      char problem[128] = "no pictures in the archive";
      ArchiveProblem(path.c_str(), problem, sizeof problem);
      std::fprintf(stderr, "kovaconv: %s: %s\n", Shown(file).c_str(), problem);
      // An archive can be counted here and above for its unlisted members. That does no harm, as
      // RunConvert only asks whether failures is 0.
      ++failures;
    }
  }
  return inputs;
}

// The output of -o: DIR/base.EXT, base being the input's name without its
// extension.
std::string OutputName(const std::string& dir, const std::string& input, const std::string& ext) {
  // Folders of the input are dropped, those inside an archive included: pics.lzh/sub/a.mag with
  // DIR out and .png gives out/a.png. Inputs from different folders can therefore meet in one
  // output name, which RunConvert checks for.
  size_t slash = input.rfind('/');
  std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Only the last extension goes, so a.b.mag becomes a.b. A dot in first place is part of the
  // name: .mag stays .mag and does not become empty.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  return out + name + ext;
}

// The folder -o writes into, made with the folders above it when missing.
// false after saying why.
bool MakeFolder(const std::string& dir) {
  struct stat st;
  // Makes each leading part in turn: for a/b/c it is a, then a/b, then a/b/c, where find returns
  // npos and substr takes the whole name. The search starts at 1 so that the slash of an absolute
  // path does not give an empty first part.
  for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    const std::string folder = dir.substr(0, end);
    // Trying mkdir and accepting EEXIST needs no separate test for existence, so another process
    // making the same folder at that moment causes no error.
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "kovaconv: %s: cannot make the folder: %s\n", Shown(folder).c_str(),
                   std::strerror(errno));
      return false;
    }
    if (end == std::string::npos) break;
  }
  // EEXIST is also what mkdir reports when a plain file has the name, so the final path is checked
  // to be a folder.
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  std::fprintf(stderr, "kovaconv: %s: not a folder\n", Shown(dir).c_str());
  return false;
}

// Converts one file; on failure *failure names the file and the reason.
bool Convert(const char* inputName, const std::string& input, const char* outputName,
             const std::string& output, HDC hdc, const TextOverrides& texts,
             ColourReduction reduction, std::string* failure) {
  Picture picture;
  std::string reason;
  struct stat st;
  // Uses the name as typed, since stat is a host call, while the picture functions get the CP932
  // path. A path into an archive normally fails stat and goes on to ReadPicture.
  if (stat(inputName, &st) == 0 && S_ISDIR(st.st_mode)) {
    *failure = Shown(inputName) + ": a folder, not a picture (-o DIR converts many)";
    return false;
  }
  // --colours reduces palette pictures too; without it they are never
  // reduced, only true-colour PNG to what the output holds.
  const bool reduce = reduction.colours != 0;
  // reduce has to be taken before this line, which makes colours nonzero in every case. Without
  // --colours, a true-colour PNG bound for a Pi file is read down to 16 colours, and ReduceColours
  // is not called. reduction is a copy, so the caller's options keep their 0.
  if (!reduction.colours) reduction.colours = MaxColoursOf(KindOfPath(output.c_str()));
  // ReduceColours can fail after ReadPicture has succeeded, and the picture then still holds its
  // image. Both failures therefore share the branch that releases it.
  if (!ReadPicture(input.c_str(), hdc, &picture, &reason, reduction) ||
      (reduce && !ReduceColours(&picture, reduction.colours, reduction.dither, &reason))) {
    ReleasePicture(&picture);
    *failure = Shown(inputName) + ": " + reason;
    return false;
  }
  bool ok = WritePicture(output.c_str(), hdc, picture, texts, &reason);
  ReleasePicture(&picture);
  if (!ok) *failure = Shown(inputName) + " -> " + Shown(outputName) + ": " + reason;
  return ok;
}

// Each file is handled on its own: a failure is printed, remembered for the exit status and does
// not stop the rest. Descriptions go to stdout and errors to stderr, so the output can be
// redirected without them.
int RunInfo(const Options& options, HDC hdc) {
  bool allOk = true;
  for (size_t i = 0; i < options.files.size(); ++i) {
    std::string path, text, reason;
    if (!FileToCp932(options.files[i], path, false)) {
      allOk = false;
      continue;
    }
    if (!DescribePicture(path.c_str(), hdc, &text, &reason)) {
      std::fprintf(stderr, "kovaconv: %s: %s\n", Shown(options.files[i]).c_str(), reason.c_str());
      allOk = false;
      continue;
    }
    // An empty line separates the files. It depends on the position in the list, so it is printed
    // before the second file even if the first one failed.
    std::printf("%s%s", i ? "\n" : "", Utf8ForDisplay(text).c_str());
  }
  return allOk ? 0 : 1;
}

int RunConvert(const Options& options, HDC hdc) {
  // texts keeps pointers into these two strings, so they must stay alive and unchanged until the
  // last conversion has ended.
  std::string author, comment;
  TextOverrides texts;
  if (options.author) {
    if (!ToCp932(options.author, author, "the author")) return 1;
    texts.author = author.c_str();
  }
  if (options.comment) {
    if (!ToCp932(options.comment, comment, "the comment")) return 1;
    texts.comment = comment.c_str();
  }
  // ParseArguments has made sure that there are exactly two files here. An archive given as INPUT
  // is not expanded in this form.
  if (!options.outDir) {
    std::string input, output, failure;
    if (!FileToCp932(options.files[0], input, false) || !FileToCp932(options.files[1], output, true))
      return 1;
    if (Convert(options.files[0], input, options.files[1], output, hdc, texts, options.reduction,
                &failure))
      return 0;
    std::fprintf(stderr, "kovaconv: %s\n", failure.c_str());
    return 1;
  }

  std::string ext = options.outExt ? options.outExt : "png";
  // png and .png are both accepted. An empty -t becomes a lone dot, which names no format and is
  // refused below.
  if (ext.empty() || ext[0] != '.') ext = "." + ext;
  // KindOfPath wants a file name, so a one-letter base is put before the extension: .pi is asked
  // about as x.pi.
  const FileKind outKind = KindOfPath(("x" + ext).c_str());
  if (outKind == FileKind::kUnknown || outKind == FileKind::kMki) {
    // outExt cannot be null here: without -t the extension is .png, which passes the test.
    std::fprintf(stderr, "kovaconv: -t %s: not mag, pi, bmp or png\n", Shown(options.outExt).c_str());
    return 1;
  }
  // Has to come before the output names are converted, since that can fail for an output whose
  // folder does not exist.
  if (!MakeFolder(options.outDir)) return 1;
  // Names and duplicates are settled here, in order; the conversions then
  // run in parallel. An archive stands for its picture members.
  int failures = 0;
  const std::vector<std::string> inputs = ExpandArchives(options.files, failures);
  const int total = static_cast<int>(inputs.size());
  struct Item {
    std::string outputName, input, output, failure;  // failure: refused before converting
  };
  // Sized once and filled by index, so items[i] always belongs to inputs[i]. work and report rely
  // on that pairing.
  std::vector<Item> items(total);
  std::unordered_set<std::string> written;  // CP932 names, to catch two inputs with one output
  for (int i = 0; i < total; ++i) {
    const char* name = inputs[i].c_str();
    Item& item = items[i];
    item.outputName = OutputName(options.outDir, name, ext);
    // A failure is kept in the item and not printed, so it is counted and reported through RunJobs
    // like a failed conversion.
    if (!NameToCp932(name, item.input, false) ||
        !NameToCp932(item.outputName.c_str(), item.output, true)) {
      item.failure = Shown(name) + ": no such file or folder";
      continue;
    }
    // Names that differ in case only are different files.
    if (!written.insert(item.output).second)
      item.failure = Shown(name) + ": an earlier INPUT already gave " + Shown(item.outputName);
  }
  // Progress rewrites one line with \r and the erase sequence ESC [K, which only makes sense on a
  // terminal. With stderr sent to a file, only the failures are written there.
  const bool progress = isatty(STDERR_FILENO);
  int converted = 0, done = 0;
  // Reads the shared data without changing it and hands its outcome back through the return value
  // and *failure. Keep it so: conversions can run in worker processes, where a change to a counter
  // would be lost. The counting belongs in report.
  auto work = [&](int i, std::string* failure) {
    const Item& item = items[i];
    if (!item.failure.empty()) {
      *failure = item.failure;
      return false;
    }
    return Convert(inputs[i].c_str(), item.input, item.outputName.c_str(), item.output, hdc, texts,
                   options.reduction, failure);
  };
  // Convert and work give a reason with each failure, so an empty one means that the worker ended
  // before it could answer. A failure first erases the progress line, which has no line break of
  // its own, and the new progress line then follows below the message.
  auto report = [&](int i, bool ok, const std::string& failure) {
    ++done;
    converted += ok;
    if (!ok)
      std::fprintf(stderr, "%skovaconv: %s\n", progress ? "\r\x1b[K" : "",
                   failure.empty() ? (Shown(inputs[i]) + ": its worker process stopped").c_str()
                                   : failure.c_str());
    if (progress) std::fprintf(stderr, "\r\x1b[K%d/%d %s", done, total, Shown(inputs[i]).c_str());
  };
  // JobCount cannot return 0 here, as ParseArguments has refused such values.
  RunJobs(total, options.jobs ? JobCount(options.jobs) : ProcessorCount(), work, report);
  if (progress) std::fprintf(stderr, "\r\x1b[K%d of %d converted\n", converted, total);
  // failures is needed besides the count because an archive without pictures adds nothing to
  // total: given alone, it leaves 0 of 0 converted, which must still end with status 1.
  return converted == total && failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) return 1;
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // puts returns a negative number on failure, so the comparison gives status 1 if the version
  // could not be written and 0 otherwise.
  if (options.version) return std::puts("kovaconv " KOVA_VERSION) < 0;
  // Chosen before any job starts, so that the headings RunInfo prints already follow it.
  if (options.language) ChooseMessageLanguage(options.language);
  // Handled before the device context is made, as WriteThumbnail is not given one. It receives
  // both names as typed, without the CP932 step of the other jobs.
  if (options.thumbnail) {
    std::string reason;
    if (WriteThumbnail(options.files[0], options.files[1], ThumbnailSize(options.thumbnail), &reason))
      return 0;
    std::fprintf(stderr, "kovaconv: %s: %s\n", Shown(options.files[0]).c_str(), reason.c_str());
    return 1;
  }
  // One device context serves the whole run. RunInfo and RunConvert return their status and do not
  // exit, so DeleteDC is reached after failures too.
  HDC hdc = WinGCreateDC();
  int status = options.info ? RunInfo(options, hdc) : RunConvert(options, hdc);
  DeleteDC(hdc);
  return status;
}
