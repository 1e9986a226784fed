#include "online-client/services/DataCenterSelector.h"

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/ThreadManager.h"
#include "online-client/identity/SecureStorageManager.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/services/Nyra_Arvo.h"

namespace {
// The text of a list record that could not be read.
std::string RecordText(const Json::Value& value) {
  if (value.isString()) return value.asString();
  if (value.isInt64()) return std::to_string(value.asInt64());
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  if (value.isBool()) return value.asBool() ? NyraParameterNames::kTrue : NyraParameterNames::kFalse;
  return {};
}
}  // namespace

DataCenterSelector::DataCenterSelector(std::weak_ptr<NyraContext> client) : client_(std::move(client)) {}

DataCenterSelector::~DataCenterSelector() = default;

std::string DataCenterSelector::GetSelectedName() {
  vtwebtools::MutexLock lock(selectionLock_);
  return selected_ ? selectedName_ : std::string();
}

std::vector<DataCenter> DataCenterSelector::GetDataCenters() {
  vtwebtools::MutexLock lock(listLock_);
  return dataCenters_;
}

void DataCenterSelector::Select(const std::string& name) {
  vtwebtools::MutexLock lock(selectionLock_);
  selectedName_ = name;
  selected_ = true;
}

std::int32_t DataCenterSelector::ParseDataCenters(DataCenter& entry, const Json::Value& object) {
  if (!object.isObject()) return NyraResult::kNoRecord;
  if (!object[NyraParameterNames::kName].isString()) return NyraResult::kNoRecord;
  entry.name = object[NyraParameterNames::kName].asString();
  if (!object["status"].isString()) return NyraResult::kNoRecord;
  entry.status = object["status"].asString();
  if (!object["preferred"].isBool()) return NyraResult::kNoRecord;
  entry.preferred = object["preferred"].asBool();
  if (!object["country_code"].isString()) return NyraResult::kNoRecord;
  entry.country_code = object["country_code"].asString();
  if (!object["_datacenter_id"].isString()) return NyraResult::kNoRecord;
  entry._datacenter_id = object["_datacenter_id"].asString();
  return 0;
}

bool DataCenterSelector::GetSelectedDataCenter(DataCenter& entry) {
  SecureStorageManager& storage = SecureStorageManager::GetInstance();
  const std::string fromKeychain = storage.GetValue(kStoreKey, false);
  if (!fromKeychain.empty()) {
    storage.DeleteValue(kStoreKey, false);
    entry.name = fromKeychain;
    return true;
  }
  entry.name = UserDefaults::GetString(kStoreKey);
  return !entry.name.empty();
}

std::int32_t DataCenterSelector::SaveSelectedDataCenter(const DataCenter& entry) {
  return UserDefaults::SetString(kStoreKey, entry.name.c_str()) == 0 ? 0 : NyraResult::kDataCenterNotSaved;
}

std::int32_t DataCenterSelector::ClearSelectedDataCenter() {
  UserDefaults::Remove(kStoreKey);
  return SecureStorageManager::GetInstance().DeleteValue(kStoreKey, false);
}

std::int32_t DataCenterSelector::SelectSingleDataCenter(const DataCenter& entry) {
  if (SaveSelectedDataCenter(entry) != 0) return NyraResult::kDataCenterNotSaved;
  Select(entry.name);
  return 0;
}

std::int32_t DataCenterSelector::Start(const NyraRequest& request) {
  {
    const std::shared_ptr<NyraContext> client = client_.lock();
    if (!client) return NyraResult::kClientGone;
    const std::int32_t started = client->GetServices().Get<Nyra_Arvo>()->StartArvo();
    if (started != 0) return started;
  }
  const Json::Value& params = request.State().params;
  if (params.isObject() && params.isMember(NyraParameterNames::kAutomaticDCSelection))
    automaticSelection_.store(params[NyraParameterNames::kAutomaticDCSelection].asBool());
  {
    vtwebtools::MutexLock lock(startRequestLock_);
    startRequest_.CopyFrom(request);
  }
  DataCenter entry;
  const bool stored = GetSelectedDataCenter(entry);
  const std::string oldName = params.isObject() && params[NyraParameterNames::kOldDC].isString()
                                  ? params[NyraParameterNames::kOldDC].asString()
                                  : "";
  if (stored || !oldName.empty()) {
    if (!stored) entry.name = oldName;
    urlsRequested_.store(false, std::memory_order_release);
    if (SaveSelectedDataCenter(entry) != 0) return NyraResult::kDataCenterNotSaved;
    Select(entry.name);
  } else {
    // Nothing stored or given (the choice was cleared): this start selects anew.
    vtwebtools::MutexLock lock(selectionLock_);
    selected_ = false;
    selectedName_.clear();
    urlsRequested_.store(false, std::memory_order_release);
  }
  return RequestDataCenters(request);
}

std::int32_t DataCenterSelector::RequestDataCenters(const NyraRequest& request) {
  NyraRequest list;
  list.CopyFrom(request);
  DataCenterSelector* self = this;
  const std::weak_ptr<NyraContext> weakClient = client_;
  // Delivered on the game thread; the selector is reached through the client again there, since
  // the client may be gone by then.
  list.SetCallback(
      [self, weakClient](NyraRequest& finished) {
        const std::shared_ptr<NyraContext> client = weakClient.lock();
        if (client && client->GetDataCenterSelector() == self) self->OnDataCenters(finished);
      },
      this, false);
  list.State().async = true;
  const std::shared_ptr<NyraContext> client = client_.lock();
  if (!client) return NyraResult::kClientGone;
  return client->GetServices().Get<Nyra_Arvo>()->HandleGetDataCenters(list);
}

void DataCenterSelector::CompleteStart(std::int32_t opCode, std::int32_t error, const std::string& text) {
  NyraRequest done;
  {
    vtwebtools::MutexLock lock(startRequestLock_);
    done.CopyFrom(startRequest_);
  }
  done.State().opCode = opCode;
  done.State().error = error;
  NyraUtils::AssignString(done, text);
  done.InvokeCallback();
}

void DataCenterSelector::OnDataCenters(NyraRequest& request) {
  const NyraRequestState& state = request.State();
  if (state.opCode != NyraOpCodes::kGetDataCenters || state.error != 0) {
    CompleteStart(state.opCode, state.error, "");
    return;
  }
  std::vector<DataCenter> list;
  if (request.GetResultKind() == NyraRequest::kResultResponses) {
    for (const NyraResponse& record : state.responses) {
      DataCenter entry;
      if (ParseDataCenters(entry, record.value) != 0) {
        CompleteStart(NyraOpCodes::kGetDataCenters, NyraResult::kDataCenterUnreadable, RecordText(record.value));
        return;
      }
      list.push_back(std::move(entry));
    }
  }
  {
    vtwebtools::MutexLock lock(listLock_);
    dataCenters_ = list;
  }
  {
    vtwebtools::MutexLock lock(selectionLock_);
    if (selected_) return;
  }
  if (automaticSelection_.load()) {
    for (const DataCenter& entry : list) {
      if (!entry.preferred) continue;
      if (SaveSelectedDataCenter(entry) != 0) {
        CompleteStart(NyraOpCodes::kGetDataCenters, NyraResult::kDataCenterNotSaved, "");
      } else {
        Select(entry.name);
      }
      return;
    }
    CompleteStart(NyraOpCodes::kGetDataCenters, NyraResult::kNoPreferredDataCenter,
                  "Couldn't get the cached preferred data center!\n");
    return;
  }
  if (list.empty()) {
    CompleteStart(NyraOpCodes::kGetDataCenters, NyraResult::kNoDataCenters,
                  "Couldn't get the list with data centers!\n There is no data center for your client id!\n Maybe you "
                  "didn't add any DC to your client id!\n");
  } else if (list.size() == 1) {
    if (SelectSingleDataCenter(list.front()) != 0)
      CompleteStart(NyraOpCodes::kGetDataCenters, NyraResult::kDataCenterNotSaved, "");
  } else {
    CompleteStart(NyraOpCodes::kChooseDataCenter, 0, "");
  }
}

void DataCenterSelector::Update() {
  bool selected = false;
  {
    vtwebtools::MutexLock lock(selectionLock_);
    selected = selected_;
  }
  if (selected && !urlsRequested_.load(std::memory_order_acquire)) {
    urlsRequested_.store(true, std::memory_order_release);
    NyraRequest initialise;
    {
      vtwebtools::MutexLock lock(startRequestLock_);
      initialise.CopyFrom(startRequest_);
    }
    initialise.State().async = true;
    if (const std::shared_ptr<NyraContext> client = client_.lock())
      client->HandleInitializeAndLoadServiceUrls(initialise);
    return;
  }
  if (changeNotified_) return;
  {
    vtwebtools::MutexLock lock(changeLock_);
    if (!changeRequested_) return;
  }
  NyraRequest notice;
  {
    vtwebtools::MutexLock lock(startRequestLock_);
    notice.CopyFrom(startRequest_);
  }
  notice.State().opCode = NyraOpCodes::kDataCenterChanged;
  notice.State().error = 0;
  if (ThreadManager::GetInstance()->PushRequest(notice) == 0) changeNotified_ = true;
}

DataCenterSelector::ChangeMessage DataCenterSelector::ReadChangeMessage(const Json::Value& message) {
  ChangeMessage change;
  if (!message.isObject() || message[NyraParameterNames::kType] != NyraParameterNames::kGift ||
      message[NyraParameterNames::kGiftType] != NyraParameterNames::kAlterDC ||
      !message[NyraParameterNames::kAction].isString())
    return change;
  const std::string action = message[NyraParameterNames::kAction].asString();
  if (action == NyraParameterNames::kReset) {
    change.kind = ChangeMessage::kReset;
  } else if (action == NyraParameterNames::kSwitch && message[NyraParameterNames::kDataCenterName].isString()) {
    change.kind = ChangeMessage::kSwitch;
    change.dataCenterName = message[NyraParameterNames::kDataCenterName].asString();
  }
  return change;
}

bool DataCenterSelector::SelectDataCenter(const Json::Value& message) {
  const ChangeMessage change = ReadChangeMessage(message);
  if (change.kind == ChangeMessage::kNone) return false;
  if (change.kind == ChangeMessage::kReset) {
    ClearSelectedDataCenter();
  } else {
    DataCenter entry;
    entry.name = change.dataCenterName;
    SaveSelectedDataCenter(entry);
  }
  vtwebtools::MutexLock lock(changeLock_);
  changeRequested_ = true;
  return true;
}
