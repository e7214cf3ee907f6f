// A tiny plug-in for the LoadLibrary tests: one exported entry point.
extern "C" int ImageDecode(int command) { return command * 2 + 1; }
