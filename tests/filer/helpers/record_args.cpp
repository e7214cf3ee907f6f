// Stands in for the viewer in the filer's tests: writes its arguments, one
// a line, into the file named by its own path with ".args" appended
// (through a temporary file, so the test never reads half of it).
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string out = std::string(argv[0]) + ".args";
  std::string temp = out + ".part";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  return std::rename(temp.c_str(), out.c_str()) == 0 ? 0 : 1;
}
