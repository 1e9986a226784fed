/*
 * Connects the native pop-up view, the package server and the tracking facade. It builds the
 * package paths at creation, turns followed links into click events and install notes, and later
 * turns such notes into install events. HandlesLock() covers the process-wide tracking handle and
 * event sink, fieldsLock_ the fields given through the setters, and display_.lock what the display
 * side fills in. Methods take these locks one after another, mostly copying values out and using
 * them after release. RegisterAsInstalled and ReportInstalls read the host game code, so
 * SetHostGameCode has to come before them.
 */
#include "popupslib/PopUpsLib.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/SoleInstance.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Keld.h"
#include "platform/PlatformLayer.h"
#include "popupslib/internal/PopUpsServer.h"
#include "popupslib/internal/PopUpsView.h"
#include "popupslib/xpromo/XpromoUtils.h"
#include "tracking/Event.h"
#include "tracking/TrackingManager.h"

namespace {

// The anonymous account, whose access token survey pages may get.
constexpr std::int32_t kAnonymousAccount = 20;

// Guards both TrackingHandle() and Sink(). The three are function-local statics, so each is built
// on first use and none depends on the initialisation order of other source files.
std::mutex& HandlesLock() {
  static std::mutex lock;
  return lock;
}
std::weak_ptr<vtotv3::TrackingManager>& TrackingHandle() {
  static std::weak_ptr<vtotv3::TrackingManager> handle;
  return handle;
}
PopUpsLib::EventSink& Sink() {
  static PopUpsLib::EventSink sink;
  return sink;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 would give where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every byte but the unreserved ones as %XX.
std::string PercentEncode(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      // The high four bits pick the first digit and the low four the second: a space, 0x20,
      // becomes "%20", and "/", 0x2F, becomes "%2F".
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
  return out;
}

// Starting rfind at position 0 lets it match only at the very start, so the rest of a long text is
// not searched. The match is case-sensitive.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

PopUpsLib::PopUpsLib(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client)
    : platform_(std::move(platform)), client_(std::move(client)), server_(std::make_unique<PopUpsServer>()) {}

// Members are destroyed in reverse order of declaration, which would take display_ before server_.
// The explicit reset ends the server while the display state and its lock still exist. The
// destructor also has to be defined here, where PopUpsServer is a complete type.
PopUpsLib::~PopUpsLib() { server_.reset(); }

std::shared_ptr<PopUpsLib> PopUpsLib::Create(std::weak_ptr<vtotv3::TrackingManager> tracking,
                                             std::weak_ptr<PlatformLayer> platform,
                                             std::weak_ptr<void> /*thirdService*/, std::weak_ptr<Nyra> client,
                                             const std::string& workDirectory) {
  return kiv::SoleInstance<PopUpsLib>::Create([&]() -> std::shared_ptr<PopUpsLib> {
    const std::shared_ptr<PlatformLayer> layer = platform.lock();
    // Checked before anything is built, so a refused creation leaves the tracking handle as it
    // was.
    if (tracking.expired() || !layer || client.expired()) return nullptr;
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<PopUpsLib> library(new PopUpsLib(platform, std::move(client)));
    {
      std::lock_guard<std::mutex> lock(HandlesLock());
      TrackingHandle() = tracking;
    }
    std::string base = kiv::PlatformConfig::Instance().caches;
    // The empty test comes first because back() on an empty string is undefined.
    if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
    std::string work = workDirectory.empty() ? std::string(kDefaultWorkDirectory) : workDirectory;
    std::replace(work.begin(), work.end(), '\\', '/');
    if (work.back() != '/') work += '/';
    // Stored before the leading "/" goes: for "\a\b" WorkDirectory() gives "/a/b/", while
    // BasePath() ends in "a/b/" after the caches folder's own "/". Both strings are written only
    // during creation, which is why their getters take no lock.
    library->workDirectory_ = work;
    if (work.front() == '/') work.erase(0, 1);
    // The caches folder itself may not exist yet on a first start.
    std::error_code error;
    // The overload with an error code reports failure without throwing, and the code is not looked
    // at: creation goes on either way.
    std::filesystem::create_directories(base, error);
    if (layer->fileSystem) {
      std::vector<std::string> folders;
      layer->fileSystem->Split(work, folders, "/");
      if (layer->fileSystem->CreateDirectories(base, folders) != 0)
        KIV_LOG(kiv::kLogWarning, "[PopUpsLib] the work folder cannot be made under %s", base.c_str());
    }
    library->basePath_ = base + work;
    return library;
  });
}

std::shared_ptr<PopUpsLib> PopUpsLib::GetInstance() { return kiv::SoleInstance<PopUpsLib>::Get(); }

void PopUpsLib::SetEventSink(EventSink sink) {
  std::lock_guard<std::mutex> lock(HandlesLock());
  Sink() = std::move(sink);
}

// Takes a pointer to member, so one function serves the string fields. It returns a copy made
// under the lock, never a reference that a setter could change meanwhile.
std::string PopUpsLib::Field(std::string PopUpsLib::*member) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  return this->*member;
}

void PopUpsLib::SetView(std::weak_ptr<PopUpsView> view) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  view_ = std::move(view);
}
void PopUpsLib::SetListener(std::weak_ptr<PopUpsListener> listener) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  listener_ = std::move(listener);
}
void PopUpsLib::SetHostGameCode(const std::string& code) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  hostGameCode_ = code;
}
void PopUpsLib::SetCurrentPopupKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  currentPopupKey_ = key;
}
// Holds a single id: a second call before the view closes replaces the first.
void PopUpsLib::SetAssetToRemove(const std::string& popupId) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  assetToRemove_ = popupId;
}
void PopUpsLib::SetCampaign(const std::string& campaign) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  campaign_ = campaign;
}
void PopUpsLib::SetLanguage(const std::string& language) {
  std::lock_guard<std::mutex> lock(fieldsLock_);
  language_ = language;
}

std::string PopUpsLib::GetClientId() {
  const std::shared_ptr<Nyra> client = client_.lock();
  return client ? client->GetClientId() : std::string();
}

bool PopUpsLib::DownloadPopup(const std::string& popupId) {
  // The shared pointer keeps the library, and with it the server, alive until AddDownload returns.
  const std::shared_ptr<PopUpsLib> library = GetInstance();
  return library ? library->server_->AddDownload(popupId) : false;
}

bool PopUpsLib::IsPopupDisplayed() {
  // currentPopupId is the on-screen mark and is cleared on closing. The separate popupId stays,
  // and the closing report and the click records use it.
  std::lock_guard<std::mutex> lock(display_.lock);
  return !display_.currentPopupId.empty();
}

bool PopUpsLib::IsCurrentPopup(const std::string& popupId) {
  std::lock_guard<std::mutex> lock(display_.lock);
  return display_.currentPopupId == popupId;
}

void PopUpsLib::OnViewStateChanged(std::int32_t state) {
  std::shared_ptr<PopUpsView> view;
  std::shared_ptr<PopUpsListener> listener;
  std::string assetToRemove;
  {
    std::lock_guard<std::mutex> lock(fieldsLock_);
    view = view_.lock();
    listener = listener_.lock();
    // The swap takes the id and leaves the field empty, so one mark leads to one removal. A
    // page-loaded report leaves the mark for the later close.
    if (state != kPageLoaded) assetToRemove.swap(assetToRemove_);
  }
  if (state == kPageLoaded) {
    std::lock_guard<std::mutex> lock(display_.lock);
    // Runs with the display lock held, so the callback must not call IsPopupDisplayed,
    // IsCurrentPopup or OnLinkClicked, which take the same lock.
    if (display_.loadedCallback) display_.loadedCallback(display_.dismiss);
    if (!display_.dismiss && view)
      view->SetBackgroundColor(display_.alpha, display_.red, display_.green, display_.blue);
    pageLoaded_.store(1);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(display_.lock);
    // Has to happen before the server calls below, or the server would still find this pop-up on
    // screen when it asks.
    display_.currentPopupId.clear();
  }
  // The server takes its own lock and asks whether a pop-up shows: the display lock is free here.
  if (!assetToRemove.empty()) server_->RemoveAsset(assetToRemove);
  server_->RetryDeferred();
  std::string popupId;
  {
    std::lock_guard<std::mutex> lock(display_.lock);
    if (display_.closedCallback) display_.closedCallback(display_.dismiss);
    // Copied out so that the listener is called with no lock held, unlike the closed callback
    // above.
    popupId = display_.popupId;
  }
  if (listener) listener->OnPopupClosed(popupId);
}

void PopUpsLib::OnScriptResult(const std::string& result, std::int32_t scriptId) {
  std::shared_ptr<PopUpsListener> listener;
  {
    std::lock_guard<std::mutex> lock(fieldsLock_);
    listener = listener_.lock();
  }
  if (listener) listener->OnScriptResult(result, scriptId);
}

// Decides from the URL alone. "survey:" is an optional marker in front of the real address and is
// dropped first; it is matched in lower case only, whereas the scheme and host are compared
// without regard to case.
bool PopUpsLib::MayGetToken(const std::string& url) {
  std::string rest = StartsWith(url, "survey:") ? url.substr(7) : url;
  // substr(0, 8) accepts shorter texts, which then fail the comparison. Past this line the text
  // has at least 8 characters, so substr(8) cannot throw.
  if (Lower(rest.substr(0, 8)) != "https://") return false;
  rest = rest.substr(8);
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  // The port is cut off before the comparison: "Host:443" gives "host".
  const std::string host = Lower(authority.substr(0, authority.find(':')));
  // An empty host is refused here, so that an empty entry in the list could not match it.
  if (host.empty()) return false;
  // The whole host must be equal to an entry: a subdomain of a listed host needs an entry of its
  // own.
  for (const std::string& allowed : kiv::PlatformConfig::Instance().popUpSurveyTokenHosts)
    if (Lower(allowed) == host) return true;
  return false;
}

std::string PopUpsLib::BuildSurveyQuery(const std::string& url, const std::string& token, const std::string& language,
                                        const std::string& campaign, const std::string& osType,
                                        const std::string& osVersion) {
  // The result is meant to be appended to the URL: with "?x=1" already there it starts with "&",
  // so the existing parameters stay intact.
  std::string query = url.find('?') != std::string::npos ? "&" : "?";
  query += "hbr_access_token=" + PercentEncode(MayGetToken(url) ? token : std::string(kNoToken));
  query += "&lang=" + PercentEncode(language);
  query += "&campaign=" + PercentEncode(campaign);
  query += "&osType=" + PercentEncode(osType);
  query += "&osVersion=" + PercentEncode(osVersion);
  return query;
}

void PopUpsLib::OnLinkClicked(const std::string& url) {
  const std::shared_ptr<Nyra> client = client_.lock();
  const std::shared_ptr<PlatformLayer> platform = platform_.lock();
  // Without the client or the platform layer the link is dropped entirely: no survey query, no
  // click event and no link callback.
  if (!client || !platform) return;

  // Starts as the placeholder, so a missing Nyra_Keld service yields the same query value as a
  // page that may not have the token.
  std::string token = kNoToken;
  if (Nyra_Keld* keld = client->GetServices().Get<Nyra_Keld>()) keld->GetAccessToken(kAnonymousAccount, token);
  std::string osType, osVersion;
  if (platform->deviceInfo) {
    osType = platform->deviceInfo->GetDeviceType();
    osVersion = platform->deviceInfo->GetOsVersion();
  }
  std::shared_ptr<PopUpsView> view;
  std::string key, language, campaign;
  {
    std::lock_guard<std::mutex> lock(fieldsLock_);
    view = view_.lock();
    key = currentPopupKey_;
    language = language_;
    campaign = campaign_;
  }
  const std::string query = BuildSurveyQuery(url, token, language, campaign, osType, osVersion);
  token.assign(token.size(), '\0');
  if (view) view->SetDataSurvey(query);

  // The display state is read under its lock, as the display side writes it.
  std::string code, clientId, pointcutId;
  bool gotoLinks = false, promotedGameLinks = false;
  PopUpClickRecord click;
  std::function<void(const std::string&, const std::string&)> linkCallback;
  {
    std::lock_guard<std::mutex> lock(display_.lock);
    // Both maps are looked up by the current pop-up key. find() adds no entry for an unknown key;
    // the code then stays empty, and no install note is stored under it.
    const auto foundCode = display_.promotedGameCodes.find(key);
    if (foundCode != display_.promotedGameCodes.end()) code = foundCode->second;
    const auto foundClient = display_.promotedGameClientIds.find(key);
    if (foundClient != display_.promotedGameClientIds.end()) clientId = foundClient->second;
    gotoLinks = display_.gotoLinks;
    promotedGameLinks = display_.promotedGameLinks;
    click.pointcutArguments = display_.pointcutArguments;
    click.pointcutId = display_.pointcutId;
    click.popupId = display_.popupId;
    click.popupType = display_.popupType;
    click.actionId = display_.actionId;
    pointcutId = display_.pointcutId;
    linkCallback = display_.linkCallback;
  }
  std::string target = url;
  // The prefix is removed from the callback's target only when the display state enables that kind
  // of link. With gotoLinks false, "goto:shop" reaches the callback unchanged, while the click
  // event below still records "shop".
  if (StartsWith(url, "goto:") && gotoLinks) {
    target = url.substr(5);
  } else if (StartsWith(url, "xpromo:") && promotedGameLinks) {
    target = url.substr(7);
    // Called after the display lock is released, because RecordPromotedGameClick takes that lock
    // itself.
    RecordPromotedGameClick(target, code, clientId);
  }
  click.clickType = ClassifyPopUpLink(url);
  click.clickTypeRedirection = StartsWith(url, "goto:")     ? url.substr(5)
                               : StartsWith(url, "xpromo:") ? url.substr(7)
                                                            : url;
  click.promotedGame = code;
  PostClickEvent(click);
  // A copy of the callback runs outside the lock, so it may query the display state or replace the
  // callback.
  if (linkCallback) linkCallback(target, pointcutId);
}

void PopUpsLib::RecordPromotedGameClick(const std::string& target, const std::string& code,
                                        const std::string& clientId) {
  PopUpInstallRecord record;
  {
    std::lock_guard<std::mutex> lock(display_.lock);
    record.pointcutId = display_.pointcutId;
    record.popupId = display_.popupId;
    record.pointcutArguments = display_.pointcutArguments;
    record.actionId = display_.actionId;
    record.popupType = display_.popupType;
  }
  XpromoUtils records;
  // One installed code is enough to skip both notes, since the two codes name the same promoted
  // game.
  if (records.IsInstalled(code) || records.IsInstalled(clientId)) return;
  record.clickTypeRedirection = target;
  record.hostGame = GetClientId();
  // The same record is stored up to twice, with promotedGame set to the code it is filed under. An
  // empty code gets no note.
  if (!clientId.empty()) {
    record.promotedGame = clientId;
    StoreInstallNote(clientId, record);
  }
  if (!code.empty()) {
    record.promotedGame = code;
    StoreInstallNote(code, record);
  }
}

void PopUpsLib::StoreInstallNote(const std::string& code, const PopUpInstallRecord& record) {
  XpromoUtils().SetInstallMessage(MakeInstallNote(record), code);
}

PopUpInstallRecord PopUpsLib::ParseInstallNote(const std::string& note) { return ReadInstallNote(note); }

bool PopUpsLib::ReportInstall(const std::string& code) {
  XpromoUtils records;
  const std::string note = records.GetInstallMessage(code);
  if (note.empty()) return false;
  PostInstallEvent(ParseInstallNote(note));
  // Deleting the note after posting keeps a later start from reporting the same install again.
  records.DeleteInstallMessage(code);
  return true;
}

void PopUpsLib::RegisterAsInstalled() {
  MarkInstalled(GetClientId());
  MarkInstalled(Field(&PopUpsLib::hostGameCode_));
}

void PopUpsLib::ReportInstalls() {
  const std::string clientId = GetClientId();
  // A click stores its note under both codes of the promoted game. Once the host code's note is
  // reported, the one under the client identifier is deleted unsent, so one install does not count
  // twice. Without a host code note, the client identifier's note is reported instead.
  if (ReportInstall(Field(&PopUpsLib::hostGameCode_))) {
    XpromoUtils records;
    if (!records.GetInstallMessage(clientId).empty()) records.DeleteInstallMessage(clientId);
    return;
  }
  ReportInstall(clientId);
}

void PopUpsLib::MarkInstalled(const std::string& code) {
  XpromoUtils records;
  if (!records.IsInstalled(code)) records.AddInstalledGame(code);
}

void PopUpsLib::PostClickEvent(const PopUpClickRecord& record) { PostEvent(MakePopUpClickEvent(record)); }

void PopUpsLib::PostInstallEvent(const PopUpInstallRecord& record) { PostEvent(MakePopUpInstallEvent(record)); }

// The sink and the tracking manager are copied under the lock and called after it, so a sink may
// itself call SetEventSink. A set sink replaces tracking rather than adding to it. With neither
// present the event is dropped.
void PopUpsLib::PostEvent(const std::shared_ptr<vtotv3::Event>& event) {
  EventSink sink;
  std::shared_ptr<vtotv3::TrackingManager> tracking;
  {
    std::lock_guard<std::mutex> lock(HandlesLock());
    sink = Sink();
    tracking = TrackingHandle().lock();
  }
  if (sink) {
    sink(event);
  } else if (tracking) {
    tracking->AddEvent(event);
  }
}
