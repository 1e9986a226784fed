#pragma once
// The process-wide registry of fonts: bitmap fonts under a request key and TrueType faces under
// their file name, each loaded at most once. Files come from the stream registry or, failing that,
// from an installed system font exported into the native-font folder of the caches directory. A
// name that is found nowhere is remembered as failed and never searched again.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "text/Font.h"
#include "text/FontFace.h"

namespace kiv {

class DirStreamFactory;

struct FontRequest {
  FontKind kind = FontKind::TrueType;
  String fileName;
  std::vector<std::uint32_t> codepoints;  // sprite fonts: the code point of each frame
  std::uint32_t pixelSize = 16;
  std::uint32_t pageSize = 512;
  std::uint32_t pageLimit = 4;
};

class FontLoader {
 public:
  // Writes the named system font into a folder as "<lower-cased name>.nttf".
  using NativeExporter = std::function<bool(const char* font_name, const char* folder)>;

  // Becomes the process-wide instance.
  FontLoader();
  FontLoader(const FontLoader&) = delete;
  FontLoader& operator=(const FontLoader&) = delete;
  ~FontLoader();
  static FontLoader* Instance();

  std::shared_ptr<Font> GetFont(const String& key, const FontRequest& request);
  std::shared_ptr<Font> GetTrueTypeFont(const String& fileName, std::uint32_t pixelSize, std::uint32_t pageSize,
                                        std::uint32_t pageLimit);
  std::shared_ptr<FontFace> GetFontFile(const String& fileName);
  // The caches directory followed by "__native_fonts".
  String GetNativeFontDirectory() const;
  bool ExportNativeFont(const String& fileName, const String& folder);
  // Whether a name is a plain file name (no folder separators, no "..", no drive colon).
  static bool IsPlainFileName(const String& fileName);

  // The platform's export (the host's system-font export unless a test sets another).
  NativeExporter exporter;

 private:
  // A stream for the file: stream registry first, then the native-font folder (exporting the
  // system font when the folder lacks it). Null when the file is found nowhere.
  std::unique_ptr<IStream> FindNative(const String& fileName, const String& listedName, const String& openedName);

  std::unordered_map<String, std::shared_ptr<Font>> fonts_;
  std::unordered_map<String, std::shared_ptr<FontFace>> faces_;
  std::unique_ptr<DirStreamFactory> nativeFiles_;
};

}  // namespace kiv
