// The one function a decoder plug-in exports. The build names the format
// (KOVA_PLUGIN_FORMAT, a PluginFormat enumerator); plugin.map keeps every
// other symbol of the library local.
#include <type_traits>

#include "plugin_decode.h"

extern "C" int ImageDecode(HWND hwnd, const char* path, int command, void* param) {
  return DecodeImageFile(PluginFormat::KOVA_PLUGIN_FORMAT, hwnd, path, command, param);
}

static_assert(std::is_same_v<decltype(&ImageDecode), ImageDecodeProc>);
