#pragma once
// PointcutsMgr: fires the game's named CRM pointcuts ("launch" and "enter_section" from its own
// operations, and any pointcut others hand to Trigger) into the CRM manager, postponing them until
// the CRM and the tracking manager are ready, and receives the CRM manager's callback for pop-up
// (action type 6) and gift (action type 7) actions.
//
// One instance (Instance while it lives). Main thread only: the frame runs Update, the screens
// enter their sections and the CRM manager's callback arrives on it.
#include <cstdint>
#include <functional>
#include <string>

#include <json/value.h>

#include "Listeners/ListenerList.h"
#include "crm/CrmListenerRegistry.h"
#include "core/KivString.h"

// Hears of the CRM manager's pop-up actions.
class PointcutListener : public Listener {
 public:
  // The action record and a text (empty for a pop-up dispatch).
  virtual void OnPointcutAction(const Json::Value& action, const std::string& text) = 0;
};

class PointcutsMgr : public ListenerList<PointcutListener> {
 public:
  // The outcomes of the fire operations (an empty text: sent).
  static constexpr const char* kPostponed = "postponed";
  static constexpr const char* kInterrupted = "interrupted";
  static constexpr const char* kFail = "fail";
  // The CRM manager's action types this manager acts on.
  static constexpr std::int32_t kPopUpAction = 6;
  static constexpr std::int32_t kGiftAction = 7;

  // What the manager asks of the game around it; the Game fills it. Unset readers answer false.
  struct Environment {
    std::function<bool()> internet;       // the Game's internet flag
    std::function<bool()> paused;         // the Game's paused flag
    std::function<bool()> trackingReady;  // the tracking manager finished its initialisation
    std::function<bool()> crmStarted;     // the CRM manager finished its initialisation
    // The CRM manager's trigger (name, internet, arguments, server seconds or 0) -> 0 when the
    // pointcut was evaluated and its actions queued; unset: refused.
    std::function<std::int32_t(const std::string& name, bool internet, const Json::Value& arguments,
                               std::int64_t serverSeconds)>
        trigger;
  };
  using GiftHandler = std::function<void(const Json::Value& action)>;

  explicit PointcutsMgr(Environment environment = {});
  ~PointcutsMgr() override;
  PointcutsMgr(const PointcutsMgr&) = delete;
  PointcutsMgr& operator=(const PointcutsMgr&) = delete;
  // The manager while it lives; null otherwise.
  static PointcutsMgr* Instance();

  // Hands the pointcut to the CRM manager with the internet flag, the arguments and the server
  // time (0 while the server clock is not synchronised); 0 when it was accepted.
  std::int32_t Trigger(const std::string& name, const Json::Value& arguments);
  // The first launch of the process, the resume launch and an entered section; each answers ""
  // (sent), "postponed", "interrupted" or "fail".
  kiv::String FireLaunch();
  kiv::String FireResume();
  kiv::String EnterSection(const kiv::String& section);
  // Per frame: sends what was postponed once the CRM (and for the launches the tracking) is ready.
  void Update();
  // The CRM manager's callback (registered by the CRM start-up task with the instance as user):
  // false unless the manager lives and ok; then acts on "crm_action_type" 6 and 7, true.
  static bool CrmCallback(void* user, bool ok, const Json::Value& action);
  // CrmCallback as the CRM start-up registers it, with the live manager as its context.
  static CrmListenerRegistry::CrmListener CrmListener();
  // The handler of the CRM's gift actions (the Game's: a gift from the action into the inbox).
  void SetGiftHandler(GiftHandler handler) { giftHandler = std::move(handler); }

  bool launchSent = false;
  bool resumePending = false;
  bool launchPending = false;
  kiv::String pendingSection;
  GiftHandler giftHandler;

 private:
  // The CRM may take a pointcut: the configuration manager exists and its reset is not due.
  static bool ConfigAllowsPointcuts();
  bool Ask(const std::function<bool()>& reader) const { return reader && reader(); }

  Environment environment_;
};
