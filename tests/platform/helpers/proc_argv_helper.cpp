// Started by the WinExec tests: writes its arguments after the first, one a
// line, into the file named by the first (through a temporary file, so the
// test never reads half of it).
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string temp = std::string(argv[1]) + ".part";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 1;
  std::fprintf(f, "%d\n", argc - 2);
  for (int i = 2; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  return std::rename(temp.c_str(), argv[1]) == 0 ? 0 : 1;
}
