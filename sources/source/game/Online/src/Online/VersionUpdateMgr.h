#pragma once
// VersionUpdateMgr: decides whether a newer version of the game exists, whether it is optional or
// required and whether it needs Wi-Fi. The verdict comes from the status the online client's
// service locator reported for this client (or from the answer of a start-up the server refused),
// is kept in the local settings so that it holds offline too, and opens the game-update pop-up once
// the player has reached the level select. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "core/KivString.h"

// The open game-update pop-up as the manager sees it: a link it may hand over later.
class GameUpdatePopUpLink {
 public:
  virtual ~GameUpdatePopUpLink() = default;
  virtual bool HasDownloadLink() const = 0;
  virtual void SetDownloadLink(const kiv::String& link) = 0;
};

class VersionUpdateMgr {
 public:
  // The verdict codes kept in the local settings (3 is not used).
  enum Code : int { kNone = 0, kOptional = 1, kRequired = 2, kOptionalWithWifi = 4, kRequiredWithWifi = 5 };

  // What the pop-up is opened with.
  struct PopUpRequest {
    bool isOwnStore = false;
    kiv::String nvsTexts;
    kiv::String downloadLink;
    bool required = false;
    bool wifiRequired = false;
  };

  // What the manager asks of the game around it; the Game fills it. Unset readers answer false or
  // empty; the locator's status and the online state default to the live online client's.
  struct Environment {
    std::string storeText;       // the Game's store text
    std::function<bool()> wifi;  // the connectivity watcher's flags
    std::function<bool()> internet;
    std::function<bool()> connectionAvailable;  // a connection of either kind
    std::function<bool()> onlineInitialised;
    std::function<std::string()> locatorStatus;
    std::function<bool()> levelSelectShown;  // the player has reached the main menu
    // Opens the pop-up and queues it (priority 44); null when none could be opened.
    std::function<std::shared_ptr<GameUpdatePopUpLink>(const PopUpRequest&)> openPopUp;
    std::function<void(const char* sound)> playSound;
  };

  explicit VersionUpdateMgr(Environment environment = {});
  virtual ~VersionUpdateMgr();
  VersionUpdateMgr(const VersionUpdateMgr&) = delete;
  VersionUpdateMgr& operator=(const VersionUpdateMgr&) = delete;
  // The manager while it lives; null otherwise.
  static VersionUpdateMgr* Instance();

  // Checks anew (unless a pop-up was opened before); answers updateAvailable.
  bool CheckForNewVersion();
  // Per frame while the managers exist.
  virtual void Update(float frameSeconds);

  // The verdict of a status text (exact comparison): its code, or kNone.
  static Code CodeOf(const std::string& status);

  bool updateAvailable = false;
  bool required = false;
  bool popupRequested = false;
  bool forcedUpgrade = false;
  std::string forcedText;
  kiv::String downloadLink;
  kiv::String nvsTexts;
  bool loadedFromLocal = false;
  std::shared_ptr<GameUpdatePopUpLink> popup;
  bool waitingForLink = false;
  bool wifiRequired = false;
  bool isOwnStore = false;
  float linkWaitSeconds = 0.0f;

 private:
  void LogConnectivity() const;
  // The status text the check goes by (see CheckForNewVersion).
  std::string StatusText() const;

  Environment environment_;
};
