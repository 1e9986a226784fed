#pragma once
// The CRM campaign manager: one per process, created by the game's services and reached by the
// others through GetInstance. A configuration takes effect through Reset, then Initialize with the
// whole configuration; Initialize does nothing while the manager is initialised.
//
// For now it keeps only what its users rely on: the instance, the initialised state and the
// listener lists; the campaigns, their files and their tracking come with the live operations.
#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crm/CrmListenerRegistry.h"

class CrmManager : public CrmListenerRegistry {
 public:
  // The action type of the notice that the manager was initialised.
  static constexpr std::int32_t kConfigAppliedAction = 18;

  // Makes the process-wide manager; an empty pointer while one made earlier is alive.
  static std::shared_ptr<CrmManager> CreateInstance();
  // The process-wide manager, empty when there is none (or it is being destroyed). A holder keeps
  // it alive.
  static std::shared_ptr<CrmManager> GetInstance();
  // Set by a successful Initialize, cleared by Reset and by the destructor.
  static bool IsInitialized();

  ~CrmManager() override;

  // Marks the manager not initialised (nothing when it is not); always 0.
  std::int32_t Reset();
  // 0 at once when initialised; -44 when the configuration is not a JSON object. Otherwise the
  // manager becomes initialised and notifies kConfigAppliedAction with {"crm_action_type": 18,
  // "config_object": configuration}; 0.
  std::int32_t Initialize(const Json::Value& configuration, bool log);
  // Hands the actions the pointcuts of the last frames fired to their listeners (none yet).
  void Update();
  // One pointcut the game reached, as Trigger received it.
  struct TriggerRecord {
    std::string pointcut;
    bool internet = false;
    Json::Value arguments;
    std::int64_t serverTime = 0;  // seconds since 1970, 0 when the server's time is not known
  };
  // Evaluates a pointcut (its campaigns come with the live operations: for now it is recorded);
  // fired tells whether an action was queued (never yet). 0.
  std::int32_t Trigger(const std::string& pointcut, bool& fired, bool internet, const Json::Value& arguments,
                       std::int64_t serverTime);
  // The pointcuts triggered so far, oldest first.
  std::vector<TriggerRecord> Triggers() const;
  // The application pauses and resumes the manager (its action state is saved at a pause and read
  // back at a resume once it keeps one); always 0.
  std::int32_t Pause();
  std::int32_t Resume();

  // The game's switch for the per-frame update, and whether the application has paused it.
  bool enabled = false;
  bool paused = false;
  // The frames in which the game updated the manager.
  std::uint64_t updateCount = 0;

 private:
  CrmManager();

  mutable std::mutex triggersLock_;
  std::vector<TriggerRecord> triggers_;
};
