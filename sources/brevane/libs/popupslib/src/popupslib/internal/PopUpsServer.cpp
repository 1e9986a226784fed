/*
 * Queues pop-up ids for download, sets aside those asked for while a pop-up is shown, and has
 * unwanted package folders deleted. AddDownload either queues an id or moves it to the deferred
 * list, and RetryDeferred sends that list through AddDownload again. The library and the view are
 * held weakly and locked for the length of a call, so either may disappear between calls.
 */
#include "popupslib/internal/PopUpsServer.h"

#include <filesystem>

#include "popupslib/PopUpsLib.h"
#include "popupslib/internal/PopUpsView.h"

PopUpsServer::~PopUpsServer() { Stop(); }

std::int32_t PopUpsServer::Hash(const std::string& id) {
  std::uint32_t h = 5381;
  for (const char c : id) {
    if (c == '\0') break;
    // The byte is widened as signed on every platform, even where char is unsigned: 0xE9 adds -23,
    // not 233. For "a" the result is 5381 * 33 + 97 = 177670.
    h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  }
  return static_cast<std::int32_t>(h);
}

bool PopUpsServer::IsPlainId(const std::string& id) {
  // The explicit length 3 keeps the NUL in the set of refused characters; built from the literal
  // alone, the string would end before it.
  return !id.empty() && id != "." && id != ".." && id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void PopUpsServer::StartForTesting(std::weak_ptr<PopUpsLib> library, std::weak_ptr<PopUpsView> assets) {
  std::lock_guard<std::mutex> guard(lock_);
  library_ = std::move(library);
  assets_ = std::move(assets);
  initialised_ = true;
}

bool PopUpsServer::AddDownload(const std::string& id) {
  std::shared_ptr<PopUpsLib> library;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!initialised_ || !IsPlainId(id)) return false;
    library = library_.lock();
  }
  if (!library) return false;
  const std::int32_t hash = Hash(id);
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The hash is a quick first test; the text comparison decides, since different ids can share a
    // hash.
    for (const std::unique_ptr<PopUpsDownload>& entry : queue_)
      if (!entry->taken && entry->hash == hash && entry->popupId == id) return false;
  }
  // The library takes its own lock: asked without ours.
  const bool shown = library->IsPopupDisplayed();
  std::lock_guard<std::mutex> guard(lock_);
  if (shown) {
    // The list may hold an id twice: on retry the first one is queued and the second is refused as
    // a duplicate.
    deferred_.push_back(id);
    return false;
  }
  // Checked again: another thread may have queued the id meanwhile.
  for (const std::unique_ptr<PopUpsDownload>& entry : queue_)
    if (!entry->taken && entry->hash == hash && entry->popupId == id) return false;
  auto download = std::make_unique<PopUpsDownload>();
  download->hash = hash;
  download->popupId = id;
  queue_.push_back(std::move(download));
  hasWork_ = true;
  return true;
}

void PopUpsServer::RetryDeferred() {
  std::vector<std::string> ids;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The ids are taken out under the lock and retried without it, because AddDownload locks the
    // same non-recursive mutex. It may also put an id back on deferred_ if a pop-up is showing
    // again, which must not disturb the loop.
    ids.swap(deferred_);
  }
  for (const std::string& id : ids) AddDownload(id);
}

void PopUpsServer::RemoveAsset(const std::string& id) {
  std::shared_ptr<PopUpsLib> library;
  std::shared_ptr<PopUpsView> assets;
  {
    std::lock_guard<std::mutex> guard(lock_);
    library = library_.lock();
    assets = assets_.lock();
  }
  if (!library || !assets) return;
  // Joined to the base path, anything but one folder name could reach outside the work folder.
  if (!IsPlainId(id)) return;
  const std::string folder = library->BasePath() + id + "/";
  std::error_code error;
  // With the error_code overload a missing or unreadable folder counts as no directory, so nothing
  // is deleted and nothing is thrown.
  if (!std::filesystem::is_directory(folder, error) || library->IsCurrentPopup(id)) return;
  assets->DeletePopUpsWithAssetId(folder);
}

void PopUpsServer::Stop() {
  std::lock_guard<std::mutex> guard(lock_);
  running_ = false;
  queue_.clear();
}

std::vector<std::string> PopUpsServer::QueuedIds() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> ids;
  for (const std::unique_ptr<PopUpsDownload>& entry : queue_) ids.push_back(entry->popupId);
  return ids;
}

std::vector<std::string> PopUpsServer::DeferredIds() {
  std::lock_guard<std::mutex> guard(lock_);
  return deferred_;
}

bool PopUpsServer::HasWork() {
  std::lock_guard<std::mutex> guard(lock_);
  return hasWork_;
}
