/*
 * Decides whether a newer build is offered or demanded, and requests a pop-up for it once the
 * level select is shown. CheckForNewVersion turns a status text, or when offline the code kept in
 * the local settings, into the flags updateAvailable, required and wifiRequired. Update acts on
 * them with each frame's time: it counts the wait for a download link, opens the pop-up and hands
 * a late link to a required one. The check has to come first, because Update returns at once while
 * updateAvailable is false.
 */
#include "Online/VersionUpdateMgr.h"

#include <json/json.h>

#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Dressin.h"
#include "vtwebtools/Json.h"

namespace {

VersionUpdateMgr* g_versionUpdate = nullptr;

// How long an update from the maker's own store waits for its download link.
constexpr float kLinkWaitSeconds = 20.0f;
constexpr const char* kUpdateSound = "sfx_ui_select";

struct StatusRow {
  const char* text;
  VersionUpdateMgr::Code code;
};
// Texts must match exactly, case included. CheckForNewVersion also reads the table backwards, from
// code to text, for its log line.
constexpr std::array<StatusRow, 4> kStatuses = {{
    {"optional_with_wifi", VersionUpdateMgr::kOptionalWithWifi},
    {"optional", VersionUpdateMgr::kOptional},
    {"upgrade_required_with_wifi", VersionUpdateMgr::kRequiredWithWifi},
    {"upgrade_required", VersionUpdateMgr::kRequired},
}};

const char* YesNo(bool value) { return value ? "true" : "false"; }
bool Ask(const std::function<bool()>& reader) { return reader && reader(); }

// The status the live client's service locator took from its last answer; empty without one.
std::string LiveLocatorStatus() {
  // The locked handle keeps the client alive until the status has been copied out.
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  if (!client) return std::string();
  // The cast is unchecked, so the service at kLocatorIndex must really be a Dressin.
  const auto locator =
      std::static_pointer_cast<Dressin>(client->GetServices().GetServiceClient(NyraServiceDirectory::kLocatorIndex));
  return locator ? locator->GetVersionStatus() : std::string();
}

LocalSettings* Settings() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetLocalSettings() : nullptr;
}

}  // namespace

VersionUpdateMgr::VersionUpdateMgr(Environment environment) : environment_(std::move(environment)) {
  g_versionUpdate = this;
  // These three functions are called later without a test, and calling an empty std::function
  // throws, so each gets a default here. The yes/no readers may stay empty because Ask answers
  // false for them, and openPopUp is tested before use.
  if (!environment_.onlineInitialised) environment_.onlineInitialised = [] { return NyraContext::IsInitialized(); };
  if (!environment_.locatorStatus) environment_.locatorStatus = LiveLocatorStatus;
  if (!environment_.playSound) {
    environment_.playSound = [](const char* sound) {
      if (SoundMgr* sounds = SoundMgr::Instance()) sounds->PlaySound(kiv::String(sound), nullptr, 0.0f);
    };
  }
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] Auto update init");
  // The maker's own store is "shop", ASCII case ignored.
  const std::string& store = environment_.storeText;
  static constexpr char kOwnStore[] = "shop";
  // The length test comes first, so the loop stays inside the text: "Shop" and "SHOP" match,
  // "shops" does not. The cast to unsigned char is needed because tolower is undefined for
  // negative char values.
  isOwnStore = store.size() == 4;
  for (std::size_t i = 0; isOwnStore && i < 4; ++i)
    isOwnStore = std::tolower(static_cast<unsigned char>(store[i])) == kOwnStore[i];
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] Store: %s", store.c_str());
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] m_isVantorelStore: %s", YesNo(isOwnStore));
  LogConnectivity();
}

VersionUpdateMgr::~VersionUpdateMgr() {
  if (g_versionUpdate == this) g_versionUpdate = nullptr;
}

VersionUpdateMgr* VersionUpdateMgr::Instance() { return g_versionUpdate; }

void VersionUpdateMgr::LogConnectivity() const {
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] CheckConnectivity Wifi: %s", YesNo(Ask(environment_.wifi)));
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] CheckConnectivity Internet: %s", YesNo(Ask(environment_.internet)));
}

VersionUpdateMgr::Code VersionUpdateMgr::CodeOf(const std::string& status) {
  for (const StatusRow& row : kStatuses)
    if (status == row.text) return row.code;
  return kNone;
}

std::string VersionUpdateMgr::StatusText() const {
  // After a forced upgrade the refusal's own text decides and the locator is not asked. A body of
  // {"status":"optional"} gives "optional", while an empty body or a JSON array gives
  // "upgrade_required". The conversion test guards asString, which would throw on an object or
  // array.
  if (forcedUpgrade) {
    std::string status;
    Json::Value root;
    // The refusal's body is the server's: the reader never throws, and an answer it cannot read
    // (too deep, not JSON) names no status.
    if (vtwebtools::JsonReader::Parse(root, forcedText) == 0 && root.isObject() && root.isMember("status") &&
        root["status"].isConvertibleTo(Json::stringValue))
      status = root["status"].asString();
    // A refusal that names no status asks for the upgrade.
    return status.empty() ? std::string("upgrade_required") : status;
  }
  const std::string status = environment_.locatorStatus();
  // The placeholder is not in the status table, so CodeOf turns it into kNone and no update is
  // reported.
  return status.empty() ? std::string("Info Unavailable") : status;
}

bool VersionUpdateMgr::CheckForNewVersion() {
  // Once a pop-up was opened, its verdict stays for the rest of the process.
  if (popup) return false;
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] CheckForNewVersion init");
  LogConnectivity();
  // The results of an earlier check are wiped first, so an early return below cannot leave an old
  // link or flag for Update to act on.
  downloadLink = kiv::String();
  updateAvailable = false;
  loadedFromLocal = false;
  required = false;
  popupRequested = false;
  waitingForLink = false;
  wifiRequired = false;
  linkWaitSeconds = 0.0f;

  const bool online = environment_.onlineInitialised();
  // Being offline takes both answers: the online client is not initialised and no connection is
  // available. A missing connection reader counts as no connection.
  if (!online && !Ask(environment_.connectionAvailable)) {
    // Offline: the verdict of the last check made online holds.
    KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] LoadFromLocalProfile");
    const LocalSettings* settings = Settings();
    const std::int32_t code = settings ? settings->versionUpdateType : kNone;
    if (code != kNone) {
      required = code == kRequired || code == kRequiredWithWifi;
      wifiRequired = code == kOptionalWithWifi || code == kRequiredWithWifi;
      updateAvailable = true;
    }
    loadedFromLocal = true;
    return updateAvailable;
  }
  // A forced upgrade can go on without the client, since its status comes from text already held.
  // Otherwise the check ends here and leaves the stored code as it was.
  if (!forcedUpgrade && !online) {
    KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] Nyra not initialized");
    return false;
  }

  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] CheckForNewVersion start");
  const std::string status = StatusText();
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] analyze versionUpdateStatus string: %s", status.c_str());
  const Code code = CodeOf(status);
  const char* matched = "none";
  for (const StatusRow& row : kStatuses)
    if (row.code == code) matched = row.text;
  KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] versionUpdateStatus %s", matched);
  // The code is saved even when it is kNone, so an earlier demand does not come back at the next
  // offline start.
  if (LocalSettings* settings = Settings()) {
    settings->versionUpdateType = code;
    settings->Commit();
  }
  updateAvailable = code != kNone;
  required = code == kRequired || code == kRequiredWithWifi;
  wifiRequired = code == kOptionalWithWifi || code == kRequiredWithWifi;
  waitingForLink = isOwnStore;
  return updateAvailable;
}

void VersionUpdateMgr::Update(float frameSeconds) {
  if (!updateAvailable) return;
  // Counts only while the link is missing; at 60 frames a second the limit is reached after about
  // 1200 calls. Running out ends the wait but not the update, and a link that arrives later still
  // meets the opening condition below.
  if (downloadLink.IsEmpty() && waitingForLink) {
    linkWaitSeconds += frameSeconds;
    if (linkWaitSeconds >= kLinkWaitSeconds) {
      KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] loadDownloadLink did not download");
      waitingForLink = false;
    }
  }
  if (!popupRequested && Ask(environment_.levelSelectShown) &&
      (required || !isOwnStore || !downloadLink.IsEmpty() || loadedFromLocal)) {
    // Set before the pop-up is requested and whether or not one results, so the sound and the
    // request happen once per check.
    popupRequested = true;
    KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] loadDownloadLink before NVS open: %s", downloadLink.CStr());
    environment_.playSound(kUpdateSound);
    if (environment_.openPopUp) {
      PopUpRequest request;
      request.isOwnStore = isOwnStore;
      request.nvsTexts = nvsTexts;
      request.downloadLink = downloadLink;
      request.required = required;
      request.wifiRequired = wifiRequired;
      popup = environment_.openPopUp(request);
    }
  }
  // A required update may open before its link is known, and this passes the link on when it
  // arrives. Clearing updateAvailable then makes later Update calls return at once.
  if (popup && popupRequested && required && !popup->HasDownloadLink() && !downloadLink.IsEmpty()) {
    KIV_LOG(kiv::kLogInfo, "[VersionUpdateMgr] loadDownloadLink set to popup: %s", downloadLink.CStr());
    popup->SetDownloadLink(downloadLink);
    updateAvailable = false;
  }
}
