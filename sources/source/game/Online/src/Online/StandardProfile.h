#pragma once
// StandardProfile: the online coordinator's profile synchroniser. It makes sure the player's
// standard profile exists on the storage service and is public, then publishes a summary of the
// player's progress into it: at once after the online start-up, again every 300 000 ms, and
// whenever the game asks for it. After each publication it tells its listeners (the online
// configuration and the inbox) the outcome and the merged profile.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "Listeners/ListenerList.h"
#include "Online/Tasks/Timers.h"

class StandardProfileListener : public Listener {
 public:
  // A publication ended: whether it succeeded (and the merged profile could be read), and the
  // merged profile.
  virtual void OnProfileSynced(bool success, const Json::Value& profile) = 0;
};

class StandardProfile : public ListenerList<StandardProfileListener> {
 public:
  // The publication's wait and the initialisation's retry wait.
  static constexpr std::uint32_t kPublishPeriodMs = 300000;
  static constexpr std::uint32_t kInitializeRetryMs = 30000;

  // What the summary reads of the game's parts above the online services; the Game fills it.
  // Unset readers give nothing (no characters, no buddies, an empty version).
  struct Progress {
    std::string version;
    // The owned characters of every team, each with its level.
    std::function<std::vector<std::pair<std::int32_t, std::uint32_t>>()> ownedCharacters;
    std::function<std::vector<std::int32_t>()> ownedBuddies;
  };
  static void SetProgress(Progress progress);
  // The "language" member's code for a locale's short code ("la" gives "le", "pt" "br", ASCII case
  // ignored; others as they are).
  static std::string LanguageCode(const std::string& shortCode);

  StandardProfile();
  ~StandardProfile() override;
  StandardProfile(const StandardProfile&) = delete;
  StandardProfile& operator=(const StandardProfile&) = delete;

  // Queues the initialisation of the profile and makes its fields public.
  void Initialize();
  // Per frame once the online start-up succeeded: the retry of a failed initialisation and the
  // publications (due, or asked for).
  void Update();
  // Builds the summary document and queues its merge into the profile.
  void SendProfile();
  // The summary document as published now.
  static Json::Value BuildDocument();

  // The queue completions.
  void OnInitialized(bool success, std::int32_t code);
  void OnProfileSent(bool success, std::int32_t code);

  // Tells every listener, in list order, the outcome of a publication.
  void NotifyProfileSynced(bool success, const Json::Value& profile) {
    ForEach([&](StandardProfileListener* listener) { listener->OnProfileSynced(success, profile); });
  }

  // True once the profile is initialised and public (the start job succeeded).
  bool IsInitialized() const { return backoff.succeeded; }
  // Asks for a publication at the next update (the language changed, for one).
  void RequestPublish() { publishNow = true; }

  // The initialisation's retry wait: busy while its queue is in flight, succeeded once the
  // profile is initialised and public.
  BackoffTimer backoff{kInitializeRetryMs, kInitializeRetryMs};
  // Due at once at construction; stopped while a publication is in flight.
  Timer publishTimer{kPublishPeriodMs};
  bool publishNow = false;
  // The game's internet flag; unset: no internet.
  std::function<bool()> internet;

 private:
  // The queue completions reach the profile only while it lives.
  std::shared_ptr<StandardProfile*> self_ = std::make_shared<StandardProfile*>(this);
};
