/*
 * Serves data assets from a folder on disk as in-memory read streams. The factory's constructor
 * reads a list of names through OpenAsset and fills index_, which Exists, List and Count then
 * consult. CreateStream opens a name only when the index has it, while OpenAsset goes to the disk
 * without asking the index. A stream shares ownership of the loaded bytes and keeps its own
 * position, so it needs no file descriptor once made.
 */
#include "stream/AssetCatalogFactory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/PlatformConfig.h"
#include "stream/StreamUtil.h"

namespace kiv {
namespace {

// Loads the whole asset file; null when there is none.
AssetData LoadAsset(const String& path) {
  int fd;
  do {
    fd = ::open(path.CStr(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // A file that cannot be opened gives null, while an empty file gives a non-null empty vector, so
  // callers can tell the two apart.
  if (fd < 0) return nullptr;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Checked before the insert, so the vector's size still fits the 32-bit cast in GetSize.
    if (bytes->size() + static_cast<std::size_t>(n) > UINT32_MAX) break;  // 32-bit stream sizes
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::uint32_t AssetCatalogStream::Read(void* destination, std::uint32_t count) {
  const std::uint32_t size = GetSize();
  // Testing position_ > size first keeps the unsigned subtraction from wrapping. With size 10 and
  // position_ 8, a count of 4 returns 0 and leaves position_ at 8.
  if (count == 0 || position_ > size || size - position_ < count) return 0;
  std::memcpy(destination, data_->data() + position_, count);
  position_ += count;
  return count;
}

void AssetCatalogStream::Seek(std::uint32_t position) {
  const std::uint32_t size = GetSize();
  position_ = position < size ? position : size;
}

void AssetCatalogStream::Skip(std::int32_t delta) {
  if (delta != 0) position_ = ClampedSkip(position_, delta, GetSize());
}

// The pointer goes straight into the shared bytes and position_ does not move. A second call gives
// null until Unmap clears mapped_.
const std::uint8_t* AssetCatalogStream::Map(std::uint32_t count) {
  const std::uint32_t size = GetSize();
  if (count == 0 || mapped_ || position_ > size || size - position_ < count) return nullptr;
  mapped_ = true;
  return data_->data() + position_;
}

String AssetCatalogFactory::AssetFolder() {
  std::string folder = PlatformConfig::Instance().applicationRoot;
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  folder += "assets/";
  return String(std::string_view(folder));
}

AssetCatalogFactory::AssetCatalogFactory(const String& location, const String& pattern)
    : location_(location), pattern_(pattern) {
  const int at = FindNoCase(location, ".xcassets/");
  // 10 is the length of ".xcassets/", so "App.xcassets/Data" gives "Data". Without that marker
  // catalogFolder_ stays empty.
  if (at >= 0) catalogFolder_ = StringSubstr(location, at + 10);
  String contentsName = catalogFolder_;
  contentsName.AppendCStr("_contents");
  std::unique_ptr<IStream> contents = OpenAsset(contentsName);
  if (!contents) return;
  contents->Open();
  std::string text(contents->GetSize(), '\0');
  text.resize(contents->Read(text.data(), static_cast<std::uint32_t>(text.size())));
  contents->Close();
  std::lock_guard<RecursiveMutex> guard(lock_);
  std::size_t begin = 0;
  // Running i up to text.size() also takes in a last name that has no line feed: "a\nB" adds "a"
  // at i = 1 and "b" at i = 3.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      // Consecutive or final line feeds give the empty name, which never matches a request.
      index_.insert(String(std::string_view(text).substr(begin, i - begin)).ToLower());
      begin = i + 1;
      if (i == text.size()) break;
    }
  }
}

std::unique_ptr<IStream> AssetCatalogFactory::OpenAsset(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  const String normal = stream::NormalizePath(name);
  // Asset names come from data: they never leave the asset folder.
  if (!stream::IsSafeRelativeName(normal)) return nullptr;
  String path = AssetFolder();
  path.Append(normal);
  AssetData data = LoadAsset(path);
  if (!data) return nullptr;
  return std::make_unique<AssetCatalogStream>(std::move(data));
}

std::unique_ptr<IStream> AssetCatalogFactory::CreateStream(const String& name) {
  if (!Exists(name)) return nullptr;
  return OpenAsset(name);
}

std::vector<String> AssetCatalogFactory::List(const String&) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return std::vector<String>(index_.begin(), index_.end());
}

std::uint32_t AssetCatalogFactory::Count() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return static_cast<std::uint32_t>(index_.size());
}

bool AssetCatalogFactory::Exists(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return index_.count(name.ToLower()) != 0;
}

}  // namespace kiv
