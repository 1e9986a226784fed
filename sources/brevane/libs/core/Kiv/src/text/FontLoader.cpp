/*
 * Turns a font name into a loaded, shared font object, keeping finished fonts and faces in two
 * separate maps. A request looks in its map, checks the form of the name, asks the stream
 * registry, and last tries the native-font folder, where a system font may be exported first.
 * GetTrueTypeFont only normalises its numbers and builds a key before handing over to GetFont. A
 * null stored in a map marks a failed name, and a hit on it ends the request at once. The maps
 * take no lock, so callers must not enter one loader from several threads together.
 */
#include "text/FontLoader.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/NativeFonts.h"
#include "stream/DirStreamFactory.h"
#include "stream/StreamManager.h"

namespace kiv {

namespace {

FontLoader* g_instance = nullptr;

// Rounds up to a power of two, capped at 2048: 600 gives 1024, 512 stays 512, 3000 gives 2048, and
// 0 gives 1.
std::uint32_t PageSizeFor(std::uint32_t requested) {
  std::uint32_t size = 1;
  while (size < requested && size < 2048) size <<= 1;
  return size < 2048 ? size : 2048;
}

std::unique_ptr<IStream> FromRegistry(const String& name) {
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(name);
  return stream;
}

}  // namespace

FontLoader::FontLoader() : exporter(ios::ExportNativeFont) {
  fonts_.max_load_factor(1.0f);
  faces_.max_load_factor(1.0f);
  g_instance = this;
}

FontLoader::~FontLoader() {
  nativeFiles_.reset();
  fonts_.clear();
  faces_.clear();
  // A loader constructed later may have taken over the pointer, and it must then stay registered.
  if (g_instance == this) g_instance = nullptr;
}

FontLoader* FontLoader::Instance() { return g_instance; }

bool FontLoader::IsPlainFileName(const String& fileName) {
  const std::string name = fileName.CStr();
  // The name may end up as a path inside the native-font folder, so the empty name and "." are
  // refused too. Two dots in a row are refused anywhere, even in "a..b".
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

String FontLoader::GetNativeFontDirectory() const {
  std::string folder = PlatformConfig::Instance().caches;
  // Avoids a doubled separator when the caches path already ends in one. An empty caches path
  // gives the relative folder "__native_fonts".
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  folder += "__native_fonts";
  return String(folder.c_str());
}

bool FontLoader::ExportNativeFont(const String& fileName, const String& folder) {
  if (!exporter || !IsPlainFileName(fileName)) return false;
  std::string fontName = fileName.CStr();
  // The cut is at the first dot, not the last: "Sans.Bold.ttf" is exported as "Sans".
  const std::size_t dot = fontName.find('.');
  if (dot != std::string::npos) fontName.resize(dot);
  return exporter(fontName.c_str(), folder.CStr());
}

// The listed name decides whether an export is needed, and the opened name is what is finally
// read. GetFont passes the same lower-cased name for both, while GetFontFile checks the name as
// given and opens it lower-cased.
std::unique_ptr<IStream> FontLoader::FindNative(const String& fileName, const String& listedName,
                                                const String& openedName) {
  const String folder = GetNativeFontDirectory();
  std::error_code error;
  std::filesystem::create_directories(folder.CStr(), error);
  if (!nativeFiles_) nativeFiles_ = std::make_unique<DirStreamFactory>(folder, String("nttf"));
  if (!nativeFiles_->Exists(listedName)) {
    if (!ExportNativeFont(fileName, folder)) return nullptr;
    // The factory was set up before the export wrote its file, so it must look at the folder again
    // before the stream is opened.
    nativeFiles_->Refresh();
  }
  return nativeFiles_->CreateStream(openedName);
}

std::shared_ptr<Font> FontLoader::GetTrueTypeFont(const String& fileName, std::uint32_t pixelSize,
                                                  std::uint32_t pageSize, std::uint32_t pageLimit) {
  FontRequest request;
  request.kind = FontKind::TrueType;
  request.fileName = fileName;
  request.pixelSize = pixelSize > 4 ? pixelSize : 4;
  request.pageSize = PageSizeFor(pageSize);
  request.pageLimit = pageLimit > 1 ? pageLimit : 1;
  // The key uses the adjusted values, so requests that differ only before rounding share one font:
  // "a.ttf" with size 2, page 600 and limit 0 becomes "ttf_a.ttf_4_1024_1".
  const String key = String::Format("ttf_%s_%d_%d_%d", fileName.CStr(), static_cast<int>(request.pixelSize),
                                    static_cast<int>(request.pageSize), static_cast<int>(request.pageLimit));
  return GetFont(key, request);
}

std::shared_ptr<Font> FontLoader::GetFont(const String& key, const FontRequest& request) {
  auto hit = fonts_.find(key);
  if (hit != fonts_.end()) return hit->second;
  if (!IsPlainFileName(request.fileName)) {
    KIV_LOG(kLogError, "ERROR: font name '%s' is not a plain file name", request.fileName.CStr());
    // Storing null also means that the error is logged once per key.
    fonts_.emplace(key, nullptr);
    return nullptr;
  }
  const String lower = request.fileName.ToLower();
  std::unique_ptr<IStream> stream = FromRegistry(lower);
  if (!stream) {
    const String nativeName = String::Format("%s.nttf", lower.CStr());
    stream = FindNative(request.fileName, nativeName, nativeName);
    if (!stream) {
      KIV_LOG(kLogError, "ERROR: cannot find stream '%s'", request.fileName.CStr());
      fonts_.emplace(key, nullptr);
      return nullptr;
    }
  }
  auto font = std::make_shared<Font>(request.kind);
  font->name = request.fileName;
  font->fileName = request.fileName;
  font->pixelSize = request.pixelSize;
  font->pageSize = request.pageSize;
  font->pageLimit = request.pageLimit;
  font->codepoints = request.codepoints;
  font->SetStream(std::move(stream));
  if (!font->Load()) return nullptr;  // not remembered: a later request reads the file again
  fonts_.emplace(key, font);
  return font;
}

std::shared_ptr<FontFace> FontLoader::GetFontFile(const String& fileName) {
  // The key is the exact spelling, without a pixel size, because one face answers for all sizes.
  auto hit = faces_.find(fileName);
  if (hit != faces_.end()) return hit->second;
  if (!IsPlainFileName(fileName)) {
    KIV_LOG(kLogError, "ERROR: font name '%s' is not a plain file name", fileName.CStr());
    faces_.emplace(fileName, nullptr);
    return nullptr;
  }
  std::unique_ptr<IStream> stream = FromRegistry(fileName);
  if (!stream) {
    stream = FindNative(fileName, fileName, fileName.ToLower());
    if (!stream) {
      KIV_LOG(kLogError, "ERROR: cannot find stream '%s'", fileName.CStr());
      faces_.emplace(fileName, nullptr);
      return nullptr;
    }
  }
  auto face = std::make_shared<FontFace>(fileName);
  // A face that fails to load is not stored, so the next request for it starts over with a fresh
  // stream.
  if (!face->SetStream(std::move(stream)) || !face->Load()) return nullptr;
  faces_.emplace(fileName, face);
  return face;
}

}  // namespace kiv
