/*
 * Keeps the player's profile in memory as enciphered text and mirrors the age and gender into two
 * enciphered documents files. SetClient has to install the client first; Initialize then builds
 * the template of writable members and runs Refresh, which fetches the profile from the storage
 * service. The operations that change the profile write to the service and then run Refresh, so
 * the copy in memory comes from the service's answer and not from the caller's value. With the
 * async flag an operation becomes a task under its operation code and returns at once. Separate
 * locks guard the instance, the client link, the two texts and the age file.
 */
#include "online-client/storage/UserProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTime.h"
#include "online-client/core/ThreadManager.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/identity/NyraPlatform.h"
#include "sdkutils/TimeText.h"
#include "stream/AtomicFile.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_Tavik.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

// The process-wide instance, under InstanceLock. ShutdownLock keeps two shutdowns from destroying
// one instance twice.
UserProfile* g_profile = nullptr;

// The mutex is allocated once and never freed, so it can still be taken while other static objects
// are destroyed at process exit. ShutdownLock and Link follow the same pattern.
std::mutex& InstanceLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

std::mutex& ShutdownLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// The client the profile serves, as its set-up installed it.
struct ClientLink {
  std::mutex lock;
  std::weak_ptr<NyraContext> client;
};
ClientLink& Link() {
  static ClientLink* link = new ClientLink();
  return *link;
}
std::weak_ptr<NyraContext> Client() {
  std::lock_guard<std::mutex> hold(Link().lock);
  return Link().client;
}

constexpr std::int32_t kDefaultVisibility = 4;
// 365.25 days, and the day that puts a birthday just behind the server's date.
constexpr std::int64_t kSecondsPerYear = 31557600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint32_t kLowestKeptAge = 13;

// The member names the client may write and the type of each.
Json::Value BuildTemplate() {
  // Only the type of each value matters here: an empty string admits text, 0 admits numbers, and
  // the array and object admit their own kinds. A member missing from this list is dropped by
  // LayOver unless its name starts with an underscore.
  Json::Value tmpl(Json::objectValue);
  for (const char* name : {NyraParameterNames::kCredential, "created", "modified", "last_session",
                           "total_spent_currency", "last_purchase", "adid", "operation", NyraParameterNames::kCountry,
                           "language", NyraParameterNames::kBirthdate, NyraParameterNames::kGender})
    tmpl[name] = "";
  for (const char* name : {"total_spent", "level", "xp", NyraParameterNames::kTotalPlaytime}) tmpl[name] = 0;
  tmpl["devices"] = Json::Value(Json::arrayValue);
  tmpl["inventory"] = Json::Value(Json::objectValue);
  return tmpl;
}

bool StartsWithUnderscore(const std::string& name) { return !name.empty() && name[0] == '_'; }

// Whether a member may be written: "_" names always; others when the template (an object) has the
// name and the value converts to its type.
bool Admits(const Json::Value& tmpl, const std::string& name, const Json::Value& value) {
  if (StartsWithUnderscore(name)) return true;
  // The value is tested but not converted. For "level", whose template value is 0, the text "five"
  // is refused, while 2.5 passes and is later copied as 2.5.
  return tmpl.isObject() && tmpl.isMember(name) && value.isConvertibleTo(tmpl[name].type());
}

// Copies the members of fields (when it is an object) that the template admits into target, an
// object, replacing members of the same name; empty names are skipped.
void LayOver(const Json::Value& tmpl, const Json::Value& fields, Json::Value& target) {
  if (!fields.isObject()) return;
  for (const std::string& name : fields.getMemberNames()) {
    if (!name.empty() && Admits(tmpl, name, fields[name])) target[name] = fields[name];
  }
}

// The queued parameters of a whole-profile write.
Json::Value WriteParameters(const Json::Value& profile, std::int32_t visibility, const std::string& selector) {
  Json::Value params(Json::objectValue);
  params[NyraParameterNames::kNewProfile] = profile;
  params[NyraParameterNames::kVisibility] = visibility;
  params[NyraParameterNames::kSelector] = selector;
  return params;
}

// The storage front-end of a client that is still there (the handle keeps it for the call).
struct Services {
  std::shared_ptr<NyraContext> client;
  Nyra_Tavik* storage = nullptr;
};

// Fails both when the client is gone and when it has no storage service; the callers answer
// kClientGone for either. The raw storage pointer may be used only while the Services object
// lives, because its client handle is what keeps the service there.
bool Reach(Services& services) {
  services.client = Client().lock();
  if (!services.client) return false;
  services.storage = services.client->GetServices().Get<Nyra_Tavik>();
  return services.storage != nullptr;
}

std::int32_t ServerTime(std::int64_t& seconds) {
  const std::shared_ptr<NyraContext> client = Client().lock();
  Nyra_Dressin* locator = client ? client->GetServices().Get<Nyra_Dressin>() : nullptr;
  if (!locator) return NyraResult::kClientGone;
  return locator->GetServerTime(&seconds, false, NyraCallback(), nullptr);
}

// The first whitespace-delimited word of an open file (at most a few kilobytes are kept: a valid
// file is one short line).
std::string FirstWord(std::FILE* file) {
  constexpr std::size_t kLimit = 1 << 16;
  std::string word;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && std::isspace(c)) {
  }
  // An empty or blank file gives an empty word. A word longer than the limit is cut there, which
  // bounds the memory a damaged file can take.
  while (c != EOF && !std::isspace(c) && word.size() < kLimit) {
    word.push_back(static_cast<char>(c));
    c = std::fgetc(file);
  }
  return word;
}

std::FILE* OpenDocument(const std::string& name, const char* mode) {
  const std::string path = NyraPlatform::GetFilePath(Client(), name);
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

// The files hold the player's age and gender: they are the owner's alone, in a documents folder
// only the owner may enter. What an earlier run left open to others is narrowed.
void NarrowDocuments(const std::string& name) {
  const std::string folder = NyraPlatform::GetFilePath(Client(), "");
  if (folder.empty()) return;
  kiv::stream::NarrowToOwner(folder);
  if (!name.empty()) kiv::stream::NarrowToOwner(folder + name);
}

// Opens the named documents file emptied for writing, readable by the owner alone.
std::FILE* CreateDocument(const std::string& name) {
  const std::string path = NyraPlatform::GetFilePath(Client(), name);
  if (path.empty()) return nullptr;
  NarrowDocuments(std::string());
  // The 0600 mode applies only when the file is created. An existing file is emptied here and
  // narrowed by the fchmod below, so no new bytes are written before its mode is right.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // An existing file keeps its mode through the open.
  if (::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes it; only when fdopen fails must it
  // be closed here.
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) ::close(fd);
  return file;
}

}  // namespace

// Creates the instance on first use. The pointer stays owned here and ends with Shutdown, so a
// caller must not keep it past that; a call made after Shutdown creates a new, uninitialised
// profile.
UserProfile* UserProfile::GetInstance() {
  std::lock_guard<std::mutex> hold(InstanceLock());
  if (!g_profile) g_profile = new UserProfile();
  return g_profile;
}

// The locks are taken in the order ShutdownLock, then InstanceLock, and the second is released for
// the wait. A second Shutdown blocks until the first has finished, then finds no instance and
// returns.
void UserProfile::Shutdown() {
  std::lock_guard<std::mutex> serial(ShutdownLock());
  UserProfile* doomed = nullptr;
  {
    std::lock_guard<std::mutex> hold(InstanceLock());
    doomed = g_profile;
  }
  if (!doomed) return;
  // The wait runs without the instance lock: a profile operation that has just been started
  // obtains the instance through GetInstance, and it must be able to, or the wait would never end.
  doomed->WaitForPendingOps();
  // The pointer is cleared and the object deleted under the instance lock, so GetInstance can't
  // hand out the dying object and a Load, which holds this lock throughout, has ended before the
  // delete.
  std::lock_guard<std::mutex> hold(InstanceLock());
  if (g_profile == doomed) g_profile = nullptr;
  delete doomed;
}

// Asks the client to cancel the profile operations again and again until it reports none left,
// giving up the processor between rounds. Operations are recognised by their operation code, which
// is why the storage requests made below carry a profile origin.
void UserProfile::WaitForPendingOps() {
  // The client's handle keeps the thread manager (and the services to cancel) for the wait.
  const std::shared_ptr<NyraContext> client = Client().lock();
  if (!client) return;
  while (client->CancelProfileOperations()) std::this_thread::yield();
}

// Only a weak reference is kept, so the profile doesn't prolong the client's life. Each operation
// turns it into a strong one for as long as it runs.
void UserProfile::SetClient(std::weak_ptr<NyraContext> client) {
  std::lock_guard<std::mutex> hold(Link().lock);
  Link().client = std::move(client);
}

// The returned code is that of PushTask and says nothing about the outcome of the operation. The
// parameters move into the task, so nothing in them refers to the caller's variables.
std::int32_t UserProfile::Queue(std::int32_t opCode, Json::Value params, const NyraCallback& callback, void* userData) {
  auto task = std::make_unique<NyraTask>();
  task->opCode = opCode;
  task->params = std::move(params);
  task->callback = callback;
  task->userData = userData;
  return ThreadManager::GetInstance()->PushTask(std::move(task));
}

// Returns a copy, so the slow deciphering and parsing run without dataLock_ and a Refresh on
// another thread can replace the text meanwhile.
std::string UserProfile::ProfileText() {
  std::lock_guard<std::mutex> hold(dataLock_);
  return profileText_;
}

std::string UserProfile::TemplateText() {
  std::lock_guard<std::mutex> hold(dataLock_);
  return templateText_;
}

void UserProfile::SetProfileText(std::string text) {
  std::lock_guard<std::mutex> hold(dataLock_);
  profileText_ = std::move(text);
}

// Writes the value as JSON, enciphers it with XXTEA under the device's store key and encodes the
// result as Base64. The output is cleared first and filled last, so after any failure it is empty
// and never partial.
std::int32_t UserProfile::EncryptToText(const Json::Value& value, std::string& out) {
  out.clear();
  const std::string styled = vtwebtools::JsonWriter::StyledText(value);
  // XXTEA works on at least two 32-bit words, so a text shorter than 8 bytes can't be enciphered.
  if (styled.size() < 8) return NyraResult::kProfileNotEnciphered;
  const std::uint64_t size = vtwebtools::Codec::GetEncryptedXXTEASize(styled.size());
  std::vector<std::uint8_t> cipher(static_cast<std::size_t>(size), 0);
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  if (!vtwebtools::Codec::EncryptXXTEA(styled.data(), styled.size(), cipher.data(), cipher.size(), key))
    return NyraResult::kProfileNotEnciphered;
  std::string text;
  if (!vtwebtools::Codec::EncodeBase64(cipher.data(), cipher.size(), text, 0)) return NyraResult::kProfileNotEncoded;
  out = std::move(text);
  return 0;
}

std::int32_t UserProfile::DecryptFromText(std::string_view text, Json::Value& out) {
  // Every size is checked by the codec against the buffer it writes.
  const std::optional<std::string> deciphered = NyraDeviceId::DecryptUserIdRecord(text);
  if (!deciphered) return NyraResult::kProfileNotDeciphered;
  // The zero padding ends the document.
  if (vtwebtools::JsonReader::Parse(out, *deciphered) != 0) return NyraResult::kProfileNotJson;
  return 0;
}

// Empties the file instead of removing it, creating it when it is missing.
void UserProfile::ClearFile(const std::string& name) {
  std::lock_guard<std::mutex> hold(ageFileLock_);
  if (std::FILE* file = CreateDocument(name)) std::fclose(file);
}

bool UserProfile::WriteFileText(const std::string& name, const std::string& text) {
  std::FILE* file = CreateDocument(name);
  if (!file) return false;
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return true;
}

// Does nothing once the profile is initialised. The flag is set only after the template is
// enciphered and Refresh has succeeded, so a failed call can simply be repeated.
std::int32_t UserProfile::Initialize(std::int32_t type, bool async, const NyraCallback& callback, void* userData) {
  if (initialized.load()) return 0;
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    Json::Value params(Json::objectValue);
    params[NyraParameterNames::kAccountType] = type;
    return Queue(NyraOpCodes::kProfileInitialize, std::move(params), callback, userData);
  }
  NarrowDocuments(kAgeFileName);
  NarrowDocuments(kGenderFileName);
  SetProfileText(std::string());
  accountType.store(type);
  std::string tmpl;
  const std::int32_t encoded = EncryptToText(BuildTemplate(), tmpl);
  {
    std::lock_guard<std::mutex> hold(dataLock_);
    templateText_ = tmpl;
  }
  if (encoded != 0) return encoded;
  const std::int32_t refreshed = Refresh(false, NyraCallback(), nullptr);
  if (refreshed != 0) return refreshed;
  // Must come before InitAge: GetField and SetAge refuse to work while the flag is false, so
  // InitAge could neither read the birthdate nor carry an age over.
  initialized.store(true);
  InitAge();
  return 0;
}

// Replaces the cached text with the first profile of the service's answer. It doesn't require the
// initialised flag, because Initialize itself calls it before setting that flag.
std::int32_t UserProfile::Refresh(bool async, const NyraCallback& callback, void* userData) {
  if (async) return Queue(NyraOpCodes::kProfileRefresh, Json::Value(), callback, userData);
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  // The storage requests name the profile operation, so that the profile's shutdown finds them.
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileRefresh);
  const std::int32_t type = accountType.load();
  std::vector<NyraResponse> list;
  std::int32_t result =
      services.storage->GetProfile(type, &list, NyraParameterNames::kMe, "", "", false, NyraCallback(), nullptr);
  if (result == NyraResult::kNotFound) {
    // The service has no profile for this player yet: create the least one and read it back.
    Json::Value minimal(Json::objectValue);
    minimal[NyraParameterNames::kTotalPlaytime] = 0;
    result = services.storage->SetProfile(type, minimal, kDefaultVisibility, NyraParameterNames::kMe, "", "", false,
                                          NyraCallback(), nullptr);
    if (result != 0) return result;
    // The list is emptied so that front() below can't be an entry left from the first request.
    list.clear();
    result = services.storage->GetProfile(type, &list, NyraParameterNames::kMe, "", "", false, NyraCallback(), nullptr);
  }
  if (result != 0) return result;
  if (list.empty()) {
    SetProfileText(std::string());
    return NyraResult::kNoServiceProfile;
  }
  std::string text;
  const std::int32_t encoded = EncryptToText(list.front().value, text);
  // Stored before the code is checked: if enciphering failed the text is empty, so the previous
  // profile is dropped and not passed off as current.
  SetProfileText(std::move(text));
  fresh.store(true);
  if (encoded != 0) return encoded;
  std::uint32_t age = 0;
  // During Initialize the flag is still false, so GetBirthdate fails and GetAge falls back to the
  // age file; the same age is then written back. In later refreshes the age comes from the new
  // birthdate.
  if (GetAge(age, true) == 0) SaveAgeFile(age);
  return 0;
}

// Holds the instance lock for the whole call, which keeps Shutdown from deleting the object while
// the text is deciphered.
std::int32_t UserProfile::Load(Json::Value& out) {
  std::lock_guard<std::mutex> hold(InstanceLock());
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  return DecryptFromText(ProfileText(), out);
}

std::int32_t UserProfile::GetField(const std::string& name, Json::Value& out) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  Json::Value profile;
  const std::int32_t decoded = DecryptFromText(ProfileText(), profile);
  if (decoded != 0) return decoded;
  if (!profile.isObject() || !profile.isMember(name)) return NyraResult::kNoProfileField;
  out = profile[name];
  return 0;
}

// A value that isn't an object becomes an empty object. When the template can't be deciphered the
// fields are left as they came.
void UserProfile::FilterByTemplate(Json::Value& fields) {
  Json::Value tmpl;
  if (DecryptFromText(TemplateText(), tmpl) != 0) return;
  Json::Value result(Json::objectValue);
  LayOver(tmpl, fields, result);
  fields.swap(result);
}

// Builds the full value to store by laying the admitted members over the cached profile, or over
// the selected member of it. With {"level":3,"xp":10} cached, a new {"level":4,"foo":1} sends
// {"level":4,"xp":10}: xp is kept and foo is dropped. If either cached text can't be read, the
// caller's value is sent as given.
std::int32_t UserProfile::SetProfile(const Json::Value& newProfile, bool async, const NyraCallback& callback,
                                     void* userData, std::int32_t visibility, const std::string& selector) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (async)
    return Queue(NyraOpCodes::kProfileSetProfile, WriteParameters(newProfile, visibility, selector), callback,
                 userData);
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileSetProfile);
  Json::Value value = newProfile;
  Json::Value cached;
  Json::Value tmpl;
  if (DecryptFromText(ProfileText(), cached) == 0 && DecryptFromText(TemplateText(), tmpl) == 0) {
    Json::Value working;
    if (selector.empty())
      working = cached;
    else if (cached.isObject() && cached.isMember(selector))
      working = cached[selector];
    // Members are laid over an object; a selected member (or profile) of another kind is replaced
    // by the new members alone.
    if (!working.isObject()) working = Json::Value(Json::objectValue);
    LayOver(tmpl, newProfile, working);
    value.swap(working);
  }
  const std::int32_t written = services.storage->SetProfile(
      accountType.load(), value, visibility, NyraParameterNames::kMe, selector, "", false, NyraCallback(), nullptr);
  if (written != 0) return written;
  return Refresh(false, NyraCallback(), nullptr);
}

// Sends only the filtered fields, with the kMerge operation, and leaves the joining to the
// service; SetProfile in contrast joins them here with the cached copy and sends the whole.
std::int32_t UserProfile::UpdateProfile(const Json::Value& fields, bool async, const NyraCallback& callback,
                                        void* userData, std::int32_t visibility, const std::string& selector) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (async)
    return Queue(NyraOpCodes::kProfileUpdateProfile, WriteParameters(fields, visibility, selector), callback, userData);
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileUpdateProfile);
  Json::Value filtered = fields;
  FilterByTemplate(filtered);
  const std::int32_t written =
      services.storage->SetProfile(accountType.load(), filtered, visibility, NyraParameterNames::kMe, selector,
                                   NyraParameterNames::kMerge, false, NyraCallback(), nullptr);
  if (written != 0) return written;
  return Refresh(false, NyraCallback(), nullptr);
}

// Writes a single member, using its name as the selector. Given {"xp":9,"level":5} it writes
// level, the first in name order, and ignores xp.
std::int32_t UserProfile::SetProfileField(const Json::Value& field, std::int32_t visibility, bool async,
                                          const NyraCallback& callback, void* userData) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (async) {
    Json::Value params(Json::objectValue);
    params[NyraParameterNames::kNewProfileField] = field;
    return Queue(NyraOpCodes::kProfileSetProfileField, std::move(params), callback, userData);
  }
  if (!field.isObject() || field.empty()) return NyraResult::kNoProfileFieldGiven;
  // Members are kept in name order: the first is the one written.
  const std::string name = field.getMemberNames().front();
  const Json::Value& value = field[name];
  Json::Value single(Json::objectValue);
  single[name] = value;
  FilterByTemplate(single);
  // Filtering removes a member the template doesn't admit, so comparing with the original tells
  // whether it got through. {"foo":1} ends here with kProfileValueRefused and no request is sent.
  if (!single.isObject() || !single.isMember(name) || single[name] != value) return NyraResult::kProfileValueRefused;
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileSetProfileField);
  Json::Value member = value;
  const std::int32_t written = services.storage->SetProfile(
      accountType.load(), member, visibility, NyraParameterNames::kMe, name, "", false, NyraCallback(), nullptr);
  if (written != 0) return written;
  return Refresh(false, NyraCallback(), nullptr);
}

// Replaces the service's profile by the cached one: delete, write, read back. Everything that can
// fail locally is done before the delete, and the cached text isn't touched until the closing
// Refresh, so it still holds the profile if the write fails.
std::int32_t UserProfile::SyncWithServer(bool async, const NyraCallback& callback, void* userData) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (async) return Queue(NyraOpCodes::kProfileSyncWithServer, Json::Value(), callback, userData);
  Json::Value profile;
  const std::int32_t decoded = DecryptFromText(ProfileText(), profile);
  // Without a profile to put back, the service's copy must not be deleted.
  if (decoded != 0) return decoded;
  if (!profile.isObject()) return NyraResult::kProfileNotJson;
  for (const std::string& name : profile.getMemberNames()) {
    // Removing while looping is fine because getMemberNames returns a separate list of names.
    if (StartsWithUnderscore(name)) profile.removeMember(name);
  }
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileSyncWithServer);
  const std::int32_t type = accountType.load();
  std::int32_t result = services.storage->DeleteProfile(type, false, NyraCallback(), nullptr);
  if (result != 0) return result;
  result = services.storage->SetProfile(type, profile, kDefaultVisibility, NyraParameterNames::kMe, "", "", false,
                                        NyraCallback(), nullptr);
  if (result != 0) return result;
  return Refresh(false, NyraCallback(), nullptr);
}

std::int32_t UserProfile::Delete(bool async, const NyraCallback& callback, void* userData) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (async) return Queue(NyraOpCodes::kProfileDelete, Json::Value(), callback, userData);
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileDelete);
  // Both files are emptied before the request, so they are cleared even when the service refuses
  // the deletion. It also keeps the old age from returning: Refresh calls GetAge, which falls back
  // to the age file when there is no birthdate.
  ClearFile(kAgeFileName);
  ClearFile(kGenderFileName);
  const std::int32_t result = services.storage->DeleteProfile(accountType.load(), false, NyraCallback(), nullptr);
  if (result != 0) return result;
  return Refresh(false, NyraCallback(), nullptr);
}

// The service holds a birthdate and not an age, so the age is turned into a date counted back from
// the server's time. An age above kMaxAge is refused before anything is written.
std::int32_t UserProfile::SetAge(std::uint32_t age, bool async, const NyraCallback& callback, void* userData) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (age > kMaxAge) return NyraResult::kAgeTooHigh;
  // An age of 12 is kept as 0, in the file as well as in the birthdate, which then becomes
  // yesterday.
  if (age < kLowestKeptAge) age = 0;
  // Saved before queuing, so GetAge from the file gives the new age at once, even if the service
  // can't be reached later. A queued run saves the same value again.
  SaveAgeFile(age);
  if (async) {
    Json::Value params(Json::objectValue);
    params[NyraParameterNames::kAge] = age;
    return Queue(NyraOpCodes::kProfileSetAge, std::move(params), callback, userData);
  }
  if (Client().expired()) return NyraResult::kClientGone;
  std::int64_t now = 0;
  const std::int32_t timed = ServerTime(now);
  if (timed != 0) return timed;
  // For age 13 at noon on 2024-06-15, 13 years of 365.25 days lead back to 2011-06-16, whose
  // birthday is still a day ahead and would count as 12. The extra day gives 2011-06-15, which
  // counts as 13.
  const std::int64_t birth = now - static_cast<std::int64_t>(age) * kSecondsPerYear - kSecondsPerDay;
  const std::string birthdate = sdkutils::FormatTime64(birth, sdkutils::kDefaultTimeFormat);
  if (birthdate.empty()) return NyraResult::kProfileValueRefused;
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileSetAge);
  Json::Value member(birthdate);
  const std::int32_t written =
      services.storage->SetProfile(accountType.load(), member, kDefaultVisibility, NyraParameterNames::kMe,
                                   NyraParameterNames::kBirthdate, "", false, NyraCallback(), nullptr);
  if (written != 0) return written;
  return Refresh(false, NyraCallback(), nullptr);
}

// Code 0 changes nothing; 1, 2 and 3 choose the texts below. Unlike SetAge, the file is written
// last, only after both the service write and the Refresh succeeded.
std::int32_t UserProfile::SetGender(std::int32_t& gender, bool async, const NyraCallback& callback, void* userData) {
  if (!initialized.load()) return NyraResult::kProfileNotInitialized;
  if (async) {
    Json::Value params(Json::objectValue);
    params[NyraParameterNames::kGender] = gender;
    return Queue(NyraOpCodes::kProfileSetGender, std::move(params), callback, userData);
  }
  if (gender == 0) return 0;
  Json::Value value;
  switch (gender) {
    case 1:
      value = NyraParameterNames::kDeclined;
      break;
    case 2:
      value = NyraParameterNames::kMale;
      break;
    case 3:
      value = NyraParameterNames::kFemale;
      break;
    default:
      break;
  }
  Services services;
  if (!Reach(services)) return NyraResult::kClientGone;
  Nyra_Tavik::OriginScope origin(NyraOpCodes::kProfileSetGender);
  std::int32_t result =
      services.storage->SetProfile(accountType.load(), value, kDefaultVisibility, NyraParameterNames::kMe,
                                   NyraParameterNames::kGender, "", false, NyraCallback(), nullptr);
  if (result != 0) return result;
  result = Refresh(false, NyraCallback(), nullptr);
  if (result != 0) return result;
  Json::Value mirror(Json::objectValue);
  mirror[NyraParameterNames::kGender] = value.isString() ? value.asString() : std::string();
  std::string text;
  const bool encoded = EncryptToText(mirror, text) == 0;
  // The file mirrors what the service took; whether it could be written does not change that.
  if (encoded) WriteFileText(kGenderFileName, text);
  return 0;
}

// When no age can be found the file is left as it is.
std::int32_t UserProfile::RefreshAge(bool async, const NyraCallback& callback, void* userData) {
  if (async) return Queue(NyraOpCodes::kProfileRefreshAge, Json::Value(), callback, userData);
  std::uint32_t age = 0;
  const std::int32_t result = GetAge(age, true);
  if (result != 0) return result;
  SaveAgeFile(age);
  return 0;
}

// With fromProfile the birthdate is tried first, and the age file serves when there is no
// birthdate or the server's time can't be had. A computed age above kMaxAge doesn't fall back: it
// gives 0 with kAgeUnknown.
std::int32_t UserProfile::GetAge(std::uint32_t& age, bool fromProfile) {
  if (!fromProfile) return LoadAgeFile(age);
  std::string birthdate;
  std::uint32_t computed = 0;
  if (GetBirthdate(birthdate) != 0 || ComputeAgeFromBirthdate(birthdate, computed) != 0) return LoadAgeFile(age);
  if (computed > kMaxAge) {
    age = 0;
    return NyraResult::kAgeUnknown;
  }
  age = computed;
  return 0;
}

// Reports kNoProfileField for every failure, including an uninitialised or unreadable profile, so
// callers can't tell these cases apart.
std::int32_t UserProfile::GetBirthdate(std::string& out) {
  Json::Value birthdate;
  if (GetField(NyraParameterNames::kBirthdate, birthdate) != 0 || !birthdate.isString())
    return NyraResult::kNoProfileField;
  out = birthdate.asString();
  return 0;
}

// Counts whole years between two UTC dates, taking today from the server so that the device's
// clock has no influence.
std::int32_t UserProfile::ComputeAgeFromBirthdate(const std::string& birthdate, std::uint32_t& age) {
  std::int64_t now = 0;
  const std::int32_t timed = ServerTime(now);
  if (timed != 0) return timed;
  std::string today;
  NyraUtils::FormatUtcTime(now, today);
  if (birthdate.empty()) return NyraResult::kAgeUnknown;
  unsigned birth[3] = {0, 0, 0};
  unsigned current[3] = {0, 0, 0};
  // Only the leading year, month and day are read; a time after them is ignored. A birth year
  // later than the current one is refused here, because the unsigned subtraction below would wrap.
  if (std::sscanf(birthdate.c_str(), "%u-%u-%u ", &birth[0], &birth[1], &birth[2]) != 3 ||
      std::sscanf(today.c_str(), "%u-%u-%u ", &current[0], &current[1], &current[2]) != 3 || current[0] < birth[0])
    return NyraResult::kAgeUnknown;
  // Born 2004-06-15, on 2024-06-14 the difference is 20, and the birthday still ahead makes it 19.
  // Born 2024-12-01, the same day gives 0 minus 1, which is 4294967295 and above kMaxAge in
  // GetAge.
  std::uint32_t years = current[0] - birth[0];
  // A birthday still ahead this year; in the birth year itself this wraps, and the caller refuses it.
  if (current[1] < birth[1] || (current[1] == birth[1] && current[2] < birth[2])) years -= 1;
  age = years;
  return 0;
}

// Accepts each numeric form a JSON reader may give the stored age, and booleans. The output may be
// set even when the code is an error, so callers must check the code before using it.
std::int32_t UserProfile::ReadAgeText(std::string_view word, std::uint32_t& age) {
  Json::Value decoded;
  const std::int32_t result = DecryptFromText(word, decoded);
  if (result != 0) return result;
  const Json::Value stored = decoded.isObject() ? decoded.get(NyraParameterNames::kAge, Json::Value()) : Json::Value();
  switch (stored.type()) {
    case Json::intValue: {
      const Json::Int64 value = stored.asInt64();
      // A stored -1 leaves 4294967295 in the output, and the code returned below is kNoStoredAge.
      age = static_cast<std::uint32_t>(value);
      return value >= 0 && value <= kMaxAge ? 0 : NyraResult::kNoStoredAge;
    }
    case Json::uintValue: {
      const Json::UInt64 value = stored.asUInt64();
      if (value <= 2147483647u) age = static_cast<std::uint32_t>(value);
      return value <= kMaxAge ? 0 : NyraResult::kNoStoredAge;
    }
    case Json::realValue: {
      const double value = stored.asDouble();
      // Checked before the cast, since converting a double outside the 32-bit range is undefined.
      // Written as a negation, the test also refuses NaN. A value of 17.9 passes and is cut to 17.
      if (!(value >= -2147483648.0 && value < 2147483648.0)) return NyraResult::kNoStoredAge;
      const auto truncated = static_cast<std::int32_t>(value);
      age = static_cast<std::uint32_t>(truncated);
      return truncated >= 0 && truncated <= static_cast<std::int32_t>(kMaxAge) ? 0 : NyraResult::kNoStoredAge;
    }
    case Json::booleanValue:
      age = stored.asBool() ? 1 : 0;
      return 0;
    default:
      return NyraResult::kNoStoredAge;
  }
}

// The lock covers only the reading; deciphering works on the copied word.
std::int32_t UserProfile::LoadAgeFile(std::uint32_t& age) {
  std::string word;
  {
    std::lock_guard<std::mutex> hold(ageFileLock_);
    std::FILE* file = OpenDocument(kAgeFileName, "r");
    if (!file) return NyraResult::kAgeFileNotOpened;
    word = FirstWord(file);
    std::fclose(file);
  }
  return ReadAgeText(word, age);
}

std::int32_t UserProfile::SaveAgeFile(std::uint32_t age) {
  Json::Value record(Json::objectValue);
  record[NyraParameterNames::kAge] = age;
  std::string text;
  const std::int32_t encoded = EncryptToText(record, text);
  // Written under the lock, so two writers cannot interleave their bytes and a reader never sees
  // a file another thread is in the middle of writing.
  std::lock_guard<std::mutex> hold(ageFileLock_);
  // An age that can't be enciphered leaves an empty file in place of the older age, and the
  // enciphering code is returned.
  if (!WriteFileText(kAgeFileName, encoded == 0 ? text : std::string())) return NyraResult::kAgeFileNotWritten;
  return encoded;
}

void UserProfile::InitAge() {
  std::string birthdate;
  std::uint32_t age = 0;
  // An age given before the profile existed on the service is carried into it.
  if (GetBirthdate(birthdate) == NyraResult::kNoProfileField && LoadAgeFile(age) == 0)
    SetAge(age, false, NyraCallback(), nullptr);
  // Queued, so Initialize doesn't wait for another request for the server's time.
  RefreshAge(true, NyraCallback(), nullptr);
}
