#include "keychain/ShareKeychainStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/PlatformConfig.h"
#include "keychain/SecretServiceItems.h"
#include "sdkutils/Sha1.h"

namespace {

constexpr std::size_t kMaxEncodedName = 200;  // well below the 255-byte file-name limit

bool IsPlainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates the folder and its parents (mode 0700); true when it exists afterwards.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes the value to a fresh 0600 file beside the target and renames it over the target, so a
// reader sees the old or the new value, never a part.
bool ReplaceFile(const std::string& folder, const std::string& target, std::string_view value) {
  std::string temp = folder + "/.tmp_XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, value) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace

ShareKeychainStore& ShareKeychainStore::Instance() {
  static ShareKeychainStore* store = new ShareKeychainStore();
  return *store;
}

ShareKeychainStore::ShareKeychainStore()
    : accessGroup_(kiv::PlatformConfig::Instance().keychainTeamIdentifier + kAccessGroupSuffix),
      service_(kiv::PlatformConfig::Instance().bundleIdentifier),
      encodedAccessGroup_(EncodeKey(accessGroup_)),
      encodedService_(EncodeKey(service_)) {}

std::string ShareKeychainStore::EncodeKey(const std::string& key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "k_";
  name.reserve(2 + key.size() * 3);
  for (unsigned char c : key) {
    if (IsPlainByte(c)) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  if (name.size() > kMaxEncodedName) name = "h_" + sdkutils::Sha1Hex(key);
  return name;
}

std::string ShareKeychainStore::ScopeFolder(bool shared) const {
  return ServiceFolder(shared ? accessGroup_ : service_);
}

std::string ShareKeychainStore::ServiceFolder(const std::string& service) const {
  const std::string& root = kiv::PlatformConfig::Instance().keychain;
  if (root.empty()) return {};
  std::string folder;
  const std::string* encoded = service == service_       ? &encodedService_
                               : service == accessGroup_ ? &encodedAccessGroup_
                                                         : nullptr;
  const std::string other = encoded ? std::string() : EncodeKey(service);
  if (!encoded) encoded = &other;
  folder.reserve(root.size() + 1 + encoded->size());
  folder.append(root).append(1, '/').append(*encoded);
  return folder;
}

std::string ShareKeychainStore::Read(const char* key, bool shared) const {
  if (!key) return {};
  Attributes legacy;
  if (FindItem(LegacyQuery(key, shared), &legacy)) {
    const auto account = legacy.find(kAccount);
    if (account == legacy.end()) return {};
    const std::string value = account->second;
    // Best effort: when the conversion fails the item stays as it is and is met again.
    ConvertLegacyItem(key, value, value, shared);
    return value;
  }
  Attributes current;
  if (!FindItem(DataQuery(key, shared), &current)) return {};
  return current[kValue];
}

std::string ShareKeychainStore::ReadCurrent(const char* key, bool shared) const {
  const std::string folder = ScopeFolder(shared);
  if (folder.empty()) return {};
  const std::string path = folder + "/" + EncodeKey(key);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string value;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      value.clear();  // a directory or a read error: nothing stored
      break;
    }
    if (n == 0) break;
    value.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return value;
}

int ShareKeychainStore::Write(const char* key, const char* value, bool shared) const {
  if (!key || !value) return kMissingArgument;
  Attributes legacy;
  if (FindItem(LegacyQuery(key, shared), &legacy))
    return ConvertLegacyItem(key, legacy[kAccount], value, shared) == kDone ? kDone : kUpdateFailed;
  // An item of the key with further attributes keeps them and takes the value: a plain item beside
  // it would be a second item of the same key.
  Match match;
  if (FindMatch(DataQuery(key, shared), &match) && !match.plain)
    return UpdateItem(DataQuery(key, shared), {{kValue, value}}) == kDone ? kDone : kUpdateFailed;
  return WriteCurrent(key, value, shared);
}

int ShareKeychainStore::WriteCurrent(const char* key, const char* value, bool shared) const {
  if (keychain::SecretServiceRuns()) {
    Attributes item = DataQuery(key, shared);
    item[kValue] = value;
    Match existing;
    const bool update = FindMatch(DataQuery(key, shared), &existing);
    return keychain::SecretStore(item) ? kDone : update ? kUpdateFailed : kAddFailed;
  }
  const std::string folder = ScopeFolder(shared);
  const std::string path = folder.empty() ? std::string() : folder + "/" + EncodeKey(key);
  const bool update = !path.empty() && Exists(path);
  if (path.empty() || !MakeFolders(folder)) return kAddFailed;
  // Only a regular file is an item; anything else under its name cannot be updated.
  if (update && !IsRegularFile(path)) return kUpdateFailed;
  if (!ReplaceFile(folder, path, value)) return update ? kUpdateFailed : kAddFailed;
  return kDone;
}

int ShareKeychainStore::Remove(const char* key, bool shared) const {
  if (!key) return kMissingArgument;
  // An item of the older layout goes first; the current one stays for a second call.
  if (DeleteItem(LegacyQuery(key, shared)) == kDone) return kDone;
  // The plain item first, else one with further attributes.
  return DeleteItem(DataQuery(key, shared));
}

std::string ShareKeychainStore::InstallationKey(const char* name, std::size_t bytes, bool shared) const {
  static const char kHex[] = "0123456789abcdef";
  const auto decode = [bytes](const std::string& text, std::string& key) {
    if (text.size() != bytes * 2) return false;
    key.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
      const char* high = std::strchr(kHex, text[i]);
      const char* low = std::strchr(kHex, text[i + 1]);
      if (!high || !low || !*high || !*low) return false;
      key += static_cast<char>((high - kHex) << 4 | (low - kHex));
    }
    return true;
  };
  if (!name || bytes == 0) return {};
  std::string key;
  if (decode(Read(name, shared), key)) return key;
  std::string fresh(bytes, '\0');
  if (::getrandom(fresh.data(), bytes, 0) != static_cast<ssize_t>(bytes)) return {};
  std::string text;
  for (const unsigned char b : fresh) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  // Only a key that reads back is used: one that is not kept would seal what no later start opens.
  if (Write(name, text.c_str(), shared) != kDone || !decode(Read(name, shared), key)) return {};
  return key;
}

// ---- Generic-password items ----

namespace {

constexpr std::string_view kItemMagic = "BKI1\n";
constexpr std::size_t kMaxItemFile = 1u << 20;  // items are small texts; a bigger file is no item

// An attribute the item does not have reads as the empty text.
const std::string& AttributeOf(const ShareKeychainStore::Attributes& item, const std::string& name) {
  static const std::string empty;
  const auto it = item.find(name);
  return it == item.end() ? empty : it->second;
}

bool Matches(const ShareKeychainStore::Attributes& item, const ShareKeychainStore::Attributes& query) {
  for (const auto& [name, value] : query) {
    if (name == ShareKeychainStore::kClass) continue;
    if (AttributeOf(item, name) != value) return false;
  }
  return true;
}

ShareKeychainStore::Attributes WithoutClass(ShareKeychainStore::Attributes item) {
  item.erase(ShareKeychainStore::kClass);
  return item;
}

bool ReadSmallFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char chunk[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() + static_cast<std::size_t>(n) > kMaxItemFile) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

// The attribute files of a folder ("g_" names) as listed from the folder, sorted so the search
// order is fixed.
bool ListAttributeFiles(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 2 && name.compare(0, 2, "g_") == 0) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

// Every read of a scope lists its folder, and the folders change rarely, so listings are kept and
// used again while the folder is the same one with the same times: adding, renaming or removing an
// entry sets the folder's modification time to the time of the change. File times come from a
// coarse clock, though, so a change in the same tick as a listing could leave the time as it was;
// a listing is therefore kept only when the folder's last change was at least a second before it
// began. Other processes (the maker's other games share a scope) are seen the same way.
struct FolderListing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  std::vector<std::string> names;
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::mutex& ListingsMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

std::unordered_map<std::string, FolderListing>& Listings() {
  static auto* listings = new std::unordered_map<std::string, FolderListing>();
  return *listings;
}

constexpr std::size_t kMaxListings = 32;  // a handful of service folders; more are listed afresh

std::vector<std::string> AttributeFiles(const std::string& folder) {
  std::vector<std::string> names;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return names;
  {
    std::lock_guard<std::mutex> lock(ListingsMutex());
    const auto found = Listings().find(folder);
    if (found != Listings().end()) {
      const FolderListing& kept = found->second;
      if (kept.device == st.st_dev && kept.inode == st.st_ino && SameTime(kept.modified, st.st_mtim) &&
          SameTime(kept.changed, st.st_ctim))
        return kept.names;
      Listings().erase(found);
    }
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (!ListAttributeFiles(folder, names)) return names;
  if (now.tv_sec - st.st_mtim.tv_sec > 1) {
    std::lock_guard<std::mutex> lock(ListingsMutex());
    if (Listings().size() >= kMaxListings) Listings().clear();
    Listings()[folder] = FolderListing{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, names};
  }
  return names;
}

std::string FreshAttributeFileName(const std::string& folder) {
  static const char kHex[] = "0123456789abcdef";
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) continue;
    std::string name = "g_";
    for (unsigned char b : bytes) {
      name += kHex[b >> 4];
      name += kHex[b & 15];
    }
    if (!Exists(folder + "/" + name)) return name;
  }
  return {};
}

}  // namespace

std::string ShareKeychainStore::EncodeItem(const Attributes& item) {
  std::string out(kItemMagic);
  for (const auto& [name, value] : item) {
    out += name;
    out += '\n';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
  }
  return out;
}

bool ShareKeychainStore::DecodeItem(std::string_view bytes, Attributes& item) {
  item.clear();
  if (bytes.substr(0, kItemMagic.size()) != kItemMagic) return false;
  bytes.remove_prefix(kItemMagic.size());
  while (!bytes.empty()) {
    const std::size_t nameEnd = bytes.find('\n');
    if (nameEnd == std::string_view::npos || nameEnd == 0) return false;
    std::string name(bytes.substr(0, nameEnd));
    bytes.remove_prefix(nameEnd + 1);
    const std::size_t countEnd = bytes.find('\n');
    if (countEnd == std::string_view::npos || countEnd == 0 || countEnd > 9) return false;
    std::size_t count = 0;
    for (char c : bytes.substr(0, countEnd)) {
      if (c < '0' || c > '9') return false;
      count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    bytes.remove_prefix(countEnd + 1);
    if (count >= bytes.size() || bytes[count] != '\n') return false;
    if (!item.emplace(std::move(name), std::string(bytes.substr(0, count))).second) return false;
    bytes.remove_prefix(count + 1);
  }
  return true;
}

ShareKeychainStore::Attributes ShareKeychainStore::LegacyQuery(const char* key, bool shared) const {
  Attributes query = {{kServiceAttribute, service_}, {kGeneric, key}};
  if (shared) query[kAccessGroupAttribute] = accessGroup_;
  return query;
}

ShareKeychainStore::Attributes ShareKeychainStore::DataQuery(const char* key, bool shared) const {
  // In the application scope only an item without an access group is the key's.
  return {{kServiceAttribute, shared ? accessGroup_ : service_},
          {kAccount, key},
          {kAccessGroupAttribute, shared ? accessGroup_ : std::string()}};
}

int ShareKeychainStore::ConvertLegacyItem(const char* key, const std::string& storedValue, const std::string& value,
                                          bool shared) const {
  Attributes query = LegacyQuery(key, shared);
  query[kAccount] = storedValue;
  // The item takes the current layout of its scope: no generic text, the key as its account, the
  // value as its data, and the scope's service (the access group in the shared scope), where reads
  // of the current layout look.
  Attributes changes = {
      {kGeneric, ""}, {kAccount, key}, {kValue, value}, {kServiceAttribute, shared ? accessGroup_ : service_}};
  return UpdateItem(query, changes);
}

bool ShareKeychainStore::IsPlainItem(const Attributes& item, bool* shared) const {
  for (const auto& [name, value] : item) {
    const bool allowed =
        name == kServiceAttribute || name == kAccount || name == kValue || name == kAccessGroupAttribute;
    // A generic, label or description attribute that is empty does not make an item special.
    if (!allowed &&
        !(name == kClass || ((name == kGeneric || name == kLabel || name == kDescription) && value.empty())))
      return false;
  }
  if (item.find(kAccount) == item.end()) return false;
  const std::string& service = AttributeOf(item, kServiceAttribute);
  const std::string& group = AttributeOf(item, kAccessGroupAttribute);
  if (service == service_ && group.empty()) {
    *shared = false;
    return true;
  }
  if (service == accessGroup_ && group == accessGroup_) {
    *shared = true;
    return true;
  }
  return false;
}

bool ShareKeychainStore::FindMatch(const Attributes& query, Match* match) const {
  const auto service = query.find(kServiceAttribute);
  if (service == query.end()) return false;
  if (keychain::SecretServiceRuns()) {
    std::vector<Attributes> found;
    if (!keychain::SecretSearch(WithoutClass(query), &found) || found.empty()) return false;
    // The plain item of the query's account first, then a fixed order of the others.
    std::sort(found.begin(), found.end(), [this](const Attributes& a, const Attributes& b) {
      bool ignored = false;
      const bool plainA = IsPlainItem(a, &ignored);
      const bool plainB = IsPlainItem(b, &ignored);
      return plainA != plainB ? plainA : EncodeItem(a) < EncodeItem(b);
    });
    bool shared = false;
    const bool plain = IsPlainItem(found.front(), &shared);
    *match = Match{std::string(), std::move(found.front()), plain, shared};
    return true;
  }
  const std::string folder = ServiceFolder(service->second);
  if (folder.empty()) return false;
  // The plain item of the account, when the service is a scope's.
  const auto account = query.find(kAccount);
  if (account != query.end() && (service->second == service_ || service->second == accessGroup_)) {
    const bool shared = service->second == accessGroup_;
    const std::string path = folder + "/" + EncodeKey(account->second);
    if (IsRegularFile(path)) {
      Attributes plain = {{kServiceAttribute, service->second},
                          {kAccount, account->second},
                          {kValue, ReadCurrent(account->second.c_str(), shared)}};
      if (shared) plain[kAccessGroupAttribute] = accessGroup_;
      if (Matches(plain, query)) {
        *match = Match{path, std::move(plain), true, shared};
        return true;
      }
    }
  }
  for (const std::string& name : AttributeFiles(folder)) {
    const std::string path = folder + "/" + name;
    std::string bytes;
    Attributes item;
    // An unreadable file is no item.
    if (!IsRegularFile(path) || !ReadSmallFile(path, bytes) || !DecodeItem(bytes, item)) continue;
    if (AttributeOf(item, kServiceAttribute) != service->second || !Matches(item, query)) continue;
    *match = Match{path, std::move(item), false, false};
    return true;
  }
  return false;
}

int ShareKeychainStore::StoreItem(const Attributes& item, int failure) const {
  if (keychain::SecretServiceRuns()) return keychain::SecretStore(WithoutClass(item)) ? kDone : failure;
  bool shared = false;
  if (IsPlainItem(item, &shared)) {
    const int code = WriteCurrent(AttributeOf(item, kAccount).c_str(), AttributeOf(item, kValue).c_str(), shared);
    return code == kDone ? kDone : failure;
  }
  const std::string folder = ServiceFolder(AttributeOf(item, kServiceAttribute));
  if (folder.empty() || !MakeFolders(folder)) return failure;
  const std::string name = FreshAttributeFileName(folder);
  if (name.empty() || !ReplaceFile(folder, folder + "/" + name, EncodeItem(item))) return failure;
  return kDone;
}

bool ShareKeychainStore::FindItem(const Attributes& query, Attributes* found) const {
  Match match;
  if (!FindMatch(query, &match)) return false;
  if (found) *found = std::move(match.attributes);
  return true;
}

int ShareKeychainStore::AddItem(const Attributes& item) const {
  const Attributes stored = WithoutClass(item);
  if (stored.find(kServiceAttribute) == stored.end()) return kAddFailed;
  const Attributes key = {{kServiceAttribute, AttributeOf(stored, kServiceAttribute)},
                          {kAccount, AttributeOf(stored, kAccount)},
                          {kAccessGroupAttribute, AttributeOf(stored, kAccessGroupAttribute)}};
  Match existing;
  if (FindMatch(key, &existing)) return kAddFailed;
  return StoreItem(stored, kAddFailed);
}

int ShareKeychainStore::UpdateItem(const Attributes& query, const Attributes& changes) const {
  Match match;
  if (!FindMatch(query, &match)) return kUpdateFailed;
  Attributes updated = match.attributes;
  for (const auto& [name, value] : WithoutClass(changes)) updated[name] = value;
  if (updated.find(kServiceAttribute) == updated.end()) return kUpdateFailed;
  if (keychain::SecretServiceRuns()) {
    // The item with the same attributes takes the new value; one whose attributes change is
    // stored anew before the old one goes, so a failure leaves the old item in place.
    if (!keychain::SecretStore(updated)) return kUpdateFailed;
    Attributes old = match.attributes;
    old.erase(kValue);
    Attributes now = updated;
    now.erase(kValue);
    if (EncodeItem(old) != EncodeItem(now)) keychain::SecretClear(match.attributes);
    return kDone;
  }
  bool shared = false;
  const bool plain = IsPlainItem(updated, &shared);
  if (!plain && !match.plain &&
      AttributeOf(updated, kServiceAttribute) == AttributeOf(match.attributes, kServiceAttribute)) {
    // Rewritten in place.
    const std::size_t slash = match.path.rfind('/');
    return ReplaceFile(match.path.substr(0, slash), match.path, EncodeItem(updated)) ? kDone : kUpdateFailed;
  }
  // The item moves (to a plain item's file, or out of one): the new file is written before the old
  // one goes, so a failure leaves the old item in place.
  if (StoreItem(updated, kUpdateFailed) != kDone) return kUpdateFailed;
  const std::string newPath =
      plain ? ScopeFolder(shared) + "/" + EncodeKey(AttributeOf(updated, kAccount)) : std::string();
  if (match.path != newPath) ::unlink(match.path.c_str());
  return kDone;
}

int ShareKeychainStore::DeleteItem(const Attributes& query) const {
  Match match;
  if (!FindMatch(query, &match)) return kDeleteFailed;
  if (keychain::SecretServiceRuns()) return keychain::SecretClear(match.attributes) ? kDone : kDeleteFailed;
  return ::unlink(match.path.c_str()) == 0 ? kDone : kDeleteFailed;
}
