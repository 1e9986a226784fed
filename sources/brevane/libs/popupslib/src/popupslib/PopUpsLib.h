#pragma once
// PopUpsLib: the web pop-ups library. One per process, made by the game's services; it needs the
// tracking facade, the platform layer and the online client alive at its creation and keeps weak
// references to them. A web pop-up is an HTML package ("index.html" and its files) in a folder
// named after its id under the library's work folder in the caches folder ("popup_lib_wd/" unless
// the game names another). The library:
// - queues the packages the CRM campaigns want through its package server (DownloadPopup);
// - follows the native view's reports (page loaded, view closed) and the links the player follows
//   (OnLinkClicked): the survey query, the click event, a note for a promoted game;
// - registers this game's codes as installed and reports the installs that earlier pop-up links of
//   other games led to, once the online client has started (RegisterAsInstalled, ReportInstalls).
// Nothing opens a pop-up yet: the display state keeps its first values unless the display side
// fills it, and the package server is never started in the program, so every download is refused.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "popupslib/internal/PopUpDisplayState.h"
#include "popupslib/internal/PopUpRecords.h"

class Nyra;
class PlatformLayer;
class PopUpsListener;
class PopUpsServer;
class PopUpsView;
namespace vtotv3 {
class Event;
class TrackingManager;
}  // namespace vtotv3

class PopUpsLib {
 public:
  static constexpr const char* kDefaultWorkDirectory = "popup_lib_wd";
  // What survey pages get in place of the access token when their host may not have it.
  static constexpr const char* kNoToken = "hbr_token";
  // The view's states reported to OnViewStateChanged.
  static constexpr std::int32_t kViewClosed = 1;
  static constexpr std::int32_t kPageLoaded = 2;

  // Makes the process-wide library; an empty pointer while one made earlier is alive or when the
  // tracking facade, the platform layer or the online client is gone. The third service is not
  // used (the game passes none). The work folder (workDirectory, "popup_lib_wd" when empty) is
  // made under the caches folder; a failure to make it is only logged.
  static std::shared_ptr<PopUpsLib> Create(std::weak_ptr<vtotv3::TrackingManager> tracking,
                                           std::weak_ptr<PlatformLayer> platform, std::weak_ptr<void> thirdService,
                                           std::weak_ptr<Nyra> client, const std::string& workDirectory);
  static std::shared_ptr<PopUpsLib> GetInstance();

  ~PopUpsLib();
  PopUpsLib(const PopUpsLib&) = delete;
  PopUpsLib& operator=(const PopUpsLib&) = delete;

  // The work folder as given, with "/" for "\" and a final "/" ("popup_lib_wd/" by default).
  const std::string& WorkDirectory() const { return workDirectory_; }
  // The caches folder, "/", then the work folder without a leading "/": where the packages live.
  const std::string& BasePath() const { return basePath_; }

  // The online client's client identifier; empty when the client is gone.
  std::string GetClientId();
  // Asks the package server to queue the pop-up's package: its answer; false when the library is
  // gone. Safe from any thread.
  static bool DownloadPopup(const std::string& popupId);
  // Whether a pop-up is on screen; whether the given id is the one on screen ("" while none is).
  bool IsPopupDisplayed();
  bool IsCurrentPopup(const std::string& popupId);
  // The view's report: kPageLoaded runs the loaded callback and sets the colour unless dismissing;
  // any other state (closed) forgets the pop-up on screen, deletes the package marked for removal,
  // queues the deferred downloads again, and tells the closed callback and the listener.
  void OnViewStateChanged(std::int32_t state);
  // A link the player followed in the pop-up.
  void OnLinkClicked(const std::string& url);
  // A script's result, handed to the listener.
  void OnScriptResult(const std::string& result, std::int32_t scriptId);
  // Marks the client identifier, then the host game code, as installed.
  void RegisterAsInstalled();
  // Reports the install note left for this game, under its host code or else its client
  // identifier (a note under the client identifier is then dropped unreported).
  void ReportInstalls();
  // Adds the code to the installed games unless it is there.
  void MarkInstalled(const std::string& code);
  // Sends the install event of the code's note and deletes the note: true when there was one.
  bool ReportInstall(const std::string& code);
  // An "xpromo:" link's note for the promoted game, under both its codes, unless it is installed.
  void RecordPromotedGameClick(const std::string& target, const std::string& code, const std::string& clientId);
  void StoreInstallNote(const std::string& code, const PopUpInstallRecord& record);
  static PopUpInstallRecord ParseInstallNote(const std::string& note);
  void PostClickEvent(const PopUpClickRecord& record);
  void PostInstallEvent(const PopUpInstallRecord& record);

  // The query survey pages get: "&" or "?" (after a URL that has a query or not), then
  // hbr_access_token, lang, campaign, osType and osVersion, each value percent-encoded. The token
  // goes only to an https page whose host is in the allow-list; any other page gets kNoToken.
  static std::string BuildSurveyQuery(const std::string& url, const std::string& token, const std::string& language,
                                      const std::string& campaign, const std::string& osType,
                                      const std::string& osVersion);
  static bool MayGetToken(const std::string& url);

  // The display side's state (and the tests').
  PopUpDisplayState& DisplayState() { return display_; }
  PopUpsServer& Server() { return *server_; }
  void SetView(std::weak_ptr<PopUpsView> view);
  void SetListener(std::weak_ptr<PopUpsListener> listener);
  void SetHostGameCode(const std::string& code);
  void SetCurrentPopupKey(const std::string& key);
  void SetAssetToRemove(const std::string& popupId);
  void SetCampaign(const std::string& campaign);
  void SetLanguage(const std::string& language);
  bool PageLoaded() const { return pageLoaded_.load() != 0; }

  // Where the library's events go: the tracking facade, unless a sink is set (tests). The sink
  // answers as the facade's add call does.
  using EventSink = std::function<int(const std::shared_ptr<vtotv3::Event>&)>;
  static void SetEventSink(EventSink sink);

 private:
  PopUpsLib(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client);
  void PostEvent(const std::shared_ptr<vtotv3::Event>& event);
  // The fields of the library under its own lock.
  std::string Field(std::string PopUpsLib::*member);

  std::atomic<std::uint8_t> pageLoaded_{0};
  std::weak_ptr<PlatformLayer> platform_;
  std::weak_ptr<Nyra> client_;
  std::mutex fieldsLock_;
  std::weak_ptr<PopUpsListener> listener_;
  std::weak_ptr<PopUpsView> view_;
  std::string currentPopupKey_;
  std::string basePath_;
  std::string workDirectory_;
  std::string hostGameCode_;
  std::string assetToRemove_;
  std::string campaign_;
  std::string language_ = "en";
  std::unique_ptr<PopUpsServer> server_;
  PopUpDisplayState display_;
};
