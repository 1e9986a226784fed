#pragma once
// The choice of the data centre for one start of the client: a stored or given name, else a
// choice from the data-centre service's list (the first preferred entry when the selection is
// automatic; a single entry, or the caller's choice, when it is not). The choice is kept across
// launches under "SELECTED_DC" in the user defaults. Once a data centre is chosen, the worker
// loop's Update starts operation 502, whose completion ends the start.
//
// Data-centre change messages of the back end ("alter_DC" gifts) switch or reset the stored
// choice for the next start and are reported once as operation 9004.
#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "vtwebtools/Mutex.h"

class NyraContext;

struct DataCenter {
  bool preferred = false;
  std::string name;
  std::string status;
  std::string country_code;
  std::string _datacenter_id;
};

class DataCenterSelector {
 public:
  static constexpr const char* kStoreKey = "SELECTED_DC";

  // What a change message asks for.
  struct ChangeMessage {
    enum Kind { kNone, kReset, kSwitch } kind = kNone;
    std::string dataCenterName;
  };

  explicit DataCenterSelector(std::weak_ptr<NyraContext> client);
  virtual ~DataCenterSelector();
  DataCenterSelector(const DataCenterSelector&) = delete;
  DataCenterSelector& operator=(const DataCenterSelector&) = delete;

  // Begins the selection for one start; the request carries "client_id", "country",
  // "automaticDCSelection", "old_DC" and the caller's callback. 0, 804, 811 or the list
  // request's code.
  std::int32_t Start(const NyraRequest& request);
  // One step, on the worker thread: starts operation 502 once a data centre is chosen, else
  // reports a change message once (9004).
  void Update();
  std::int32_t RequestDataCenters(const NyraRequest& request);
  // The list's completion, on the game thread: applies the selection rule.
  void OnDataCenters(NyraRequest& request);
  static std::int32_t ParseDataCenters(DataCenter& entry, const Json::Value& object);
  std::int32_t SelectSingleDataCenter(const DataCenter& entry);
  // The stored choice (a keychain item of older versions is taken once and deleted); true when a
  // name was found.
  bool GetSelectedDataCenter(DataCenter& entry);
  std::int32_t SaveSelectedDataCenter(const DataCenter& entry);
  std::int32_t ClearSelectedDataCenter();
  // Applies a change message; true when the message was one and has been consumed.
  bool SelectDataCenter(const Json::Value& message);
  static ChangeMessage ReadChangeMessage(const Json::Value& message);

  // The data centre in use for this start, and the last list (copies).
  std::string GetSelectedName();
  std::vector<DataCenter> GetDataCenters();

 private:
  // Completes a copy of the start request with the code, the error and the error text.
  void CompleteStart(std::int32_t opCode, std::int32_t error, const std::string& text);
  void Select(const std::string& name);

  std::weak_ptr<NyraContext> client_;
  std::atomic<bool> automaticSelection_{false};
  vtwebtools::Mutex changeLock_;
  bool changeRequested_ = false;
  vtwebtools::Mutex selectionLock_;
  bool selected_ = false;
  std::string selectedName_;
  vtwebtools::Mutex listLock_;
  std::vector<DataCenter> dataCenters_;
  bool changeNotified_ = false;  // worker thread only
  std::atomic<bool> urlsRequested_{false};
  vtwebtools::Mutex startRequestLock_;
  NyraRequest startRequest_;
};
