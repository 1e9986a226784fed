// What the CRM manager keeps between runs: the action file with the campaigns' states and the
// fatigue groups' impressions, the pop-up list file, the expiry of states against the server time
// and the pop-up downloads.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/Log.h"
#include "crm/CrmJson.h"
#include "crm/CrmManager.h"
#include "crm/CrmResult.h"
#include "crm/CrmTracking.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"
#include "popupslib/PopUpsLib.h"
#include "stream/AtomicFile.h"
#include "vtwebtools/Json.h"

namespace {

// An integer, unsigned or boolean member's value as 32-bit seconds; false for anything else.
bool ReadSeconds(const Json::Value& record, const char* name, std::uint32_t& out) {
  // On false, out is untouched, so a caller that ignores the result keeps the value it had.
  const Json::Value* member = crm::Member(record, name);
  if (member == nullptr) return false;
  if (member->isBool()) {
    out = member->asBool() ? 1u : 0u;
  } else if (member->isInt64()) {
    out = static_cast<std::uint32_t>(member->asInt64());
  } else if (member->isUInt64()) {
    out = static_cast<std::uint32_t>(member->asUInt64());
  } else {
    return false;
  }
  return true;
}

}  // namespace

// GroupName is written so that FromJson can check that a record belongs to this group.
Json::Value CrmFatigueGroup::ToJson() const {
  Json::Value record(Json::objectValue);
  record["GroupName"] = name;
  Json::Value times(Json::arrayValue);
  for (const std::uint32_t impression : impressions) times.append(Json::UInt(impression));
  record["ImpressionArray"] = times;
  return record;
}

// A record that names another group is refused before anything changes. One without an impression
// array counts as success and leaves the impressions as they are.
std::int32_t CrmFatigueGroup::FromJson(const Json::Value& record) {
  const Json::Value* groupName = crm::Member(record, "GroupName");
  if (groupName != nullptr && crm::ScalarText(*groupName) != name) return CrmResult::kMalformed;
  const Json::Value* times = crm::Member(record, "ImpressionArray");
  if (times == nullptr || !times->isArray()) return 0;
  impressions.clear();
  // The type test comes first because isInt64 alone also accepts a real with a whole value, such
  // as 5.0. An entry of another type is skipped and the rest are still read, whereas
  // ApplyStateJson stops at its first bad one.
  for (const Json::Value& time : *times)
    if ((time.type() == Json::intValue || time.type() == Json::uintValue) && time.isInt64())
      impressions.push_back(static_cast<std::uint32_t>(time.asInt64()));
  return 0;
}

// Gives null when there is neither an impression nor a pending one, and SerializeActions leaves
// such a campaign out of the file.
Json::Value CrmCampaign::ToStateJson() {
  if (impressions.empty() && !impressionPending) return Json::Value();
  // The expiry is the last impression plus the longest limit interval: an impression at 1000 with
  // intervals 60 and 3600 gives 4600. A state marked as loaded from the file keeps the expiry it
  // was read with; with no limits of its own, an impression at 4000 and a stored expiry of 5000
  // would otherwise shrink to 4000.
  if (!loadedFromFile && !impressions.empty()) {
    std::int32_t largest = 0;
    for (const CrmLimit& limit : limits) largest = std::max(largest, limit.interval);
    expiry = impressions.back() + static_cast<std::uint32_t>(largest);
  }
  Json::Value record(Json::objectValue);
  const Json::Value* campaignId = crm::Member(actionArguments, "campaign_id");
  // ApplyStateJson compares the record's id with this same campaign_id, so the two must stay in
  // step.
  record["id"] = campaignId != nullptr ? crm::ScalarText(*campaignId) : id;
  record["expiry"] = Json::UInt(expiry);
  Json::Value times(Json::arrayValue);
  for (const std::uint32_t impression : impressions) times.append(Json::UInt(impression));
  record["impressions"] = times;
  record["gameTriggerTimestamp"] = Json::UInt(gameTriggerTime);
  record["localTriggerTimestamp"] = Json::UInt(localTriggerTime);
  record["toBeSerialize"] = impressionPending;
  return record;
}

// Fills the campaign from one saved record. A record whose id does not match is refused before any
// field changes, which lets DeserializeActions offer every record to every campaign.
std::int32_t CrmCampaign::ApplyStateJson(const Json::Value& record) {
  if (!record.isObject()) return CrmResult::kLoadFailed;
  const Json::Value* recordId = crm::Member(record, "id");
  if (recordId != nullptr && recordId->isString() && !id.empty()) {
    const Json::Value* campaignId = crm::Member(actionArguments, "campaign_id");
    if (campaignId == nullptr || crm::ScalarText(*campaignId) != recordId->asString()) return CrmResult::kLoadFailed;
  }
  impressions.clear();
  if (const Json::Value* times = crm::Member(record, "impressions"); times != nullptr && times->isArray()) {
    for (const Json::Value& time : *times) {
      std::int32_t value = 0;
      // A bad entry ends the reading here: [1,"x"] leaves the single impression 1, and the expiry,
      // trigger times and pending flag keep their earlier values.
      if (!crm::ToInt32(time, value)) return CrmResult::kLoadFailed;
      impressions.push_back(static_cast<std::uint32_t>(value));
    }
  }
  // The results are ignored on purpose of the format: a member that is missing or of another type
  // leaves its field unchanged.
  ReadSeconds(record, "expiry", expiry);
  ReadSeconds(record, "gameTriggerTimestamp", gameTriggerTime);
  ReadSeconds(record, "localTriggerTimestamp", localTriggerTime);
  if (const Json::Value* pendingMember = crm::Member(record, "toBeSerialize");
      pendingMember != nullptr && pendingMember->isBool())
    impressionPending = pendingMember->asBool();
  return 0;
}

// Joins without a separator, so documentsFolder must return a text ending in "/". An unset
// function counts as an unknown folder.
std::string CrmManager::GetDataFilePath(const char* name) const {
  const std::string folder = documentsFolder ? documentsFolder() : std::string();
  return folder.empty() ? std::string() : folder + name;
}

std::vector<std::string> CrmManager::SavedStateIds() {
  std::lock_guard<std::recursive_mutex> lock(stateLock_);
  std::vector<std::string> ids;
  for (const std::shared_ptr<CrmCampaign>& state : savedStates_) ids.push_back(state->id);
  return ids;
}

// Works in two stages: it builds the whole document under both locks, then lets go of them before
// it logs, enciphers and writes. A caller that already holds the campaign lock, as Trigger does,
// keeps it throughout.
std::int32_t CrmManager::SerializeActions() {
  Json::Value document(Json::objectValue);
  document["data"] = Json::Value(Json::arrayValue);
  {
    // The campaign lock first: a campaign that counts an impression saves from inside Trigger.
    std::lock_guard<std::recursive_mutex> campaigns(campaignLock_);
    std::lock_guard<std::recursive_mutex> states(stateLock_);
    document["tags"] = tags_;
    // The size is taken before the loop because the loop appends to the same vector; the search
    // covers only the states that were there at the start.
    const std::size_t savedBefore = savedStates_.size();
    for (const std::shared_ptr<CrmCampaign>& campaign : campaigns_) {
      bool saved = false;
      for (std::size_t i = 0; i < savedBefore; ++i) {
        CrmCampaign& state = *savedStates_[i];
        if (state.id != campaign->id) continue;
        saved = true;
        // An earlier save may have put the live campaign itself in the list, and then there is
        // nothing to copy.
        if (&state == campaign.get()) continue;
        state.impressions = campaign->impressions;
        state.limits = campaign->limits;
        state.gameTriggerTime = campaign->gameTriggerTime;
        state.localTriggerTime = campaign->localTriggerTime;
        state.impressionPending = campaign->impressionPending;
      }
      // The pointer is shared, not the contents copied: from here on the saved state and the live
      // campaign are one object, and later impressions show in both.
      if (!saved) savedStates_.push_back(campaign);
    }
    for (const std::shared_ptr<CrmCampaign>& state : savedStates_) {
      Json::Value record = state->ToStateJson();
      if (!record.isNull()) document["data"].append(record);
    }
    Json::Value groups(Json::arrayValue);
    for (const auto& [name, group] : fatigueGroups_) groups.append(group->ToJson());
    document["fatigue_groups"] = groups;
  }
  Json::Value log(Json::objectValue);
  log["1.Function Name"] = "SerializeActions";
  log["serializationData"] = document;
  WriteCrmLog(log);

  const std::string path = GetDataFilePath(kActionFileName);
  if (path.empty()) {
    KIV_LOG(kiv::kLogWarning, "[CrmManager] the action file has no folder: nothing is saved");
    return CrmResult::kSaveFailed;
  }
  std::string text;
  if (!EncryptActionData(document, text)) return CrmResult::kSaveFailed;
  const std::size_t slash = path.rfind('/');
  // The folder is made first because the file is written inside it. The result is not looked at
  // here; a folder that cannot be used shows up as a failed write below. A slash at position 0
  // means the root, which needs no making.
  if (slash != std::string::npos && slash > 0) kiv::stream::MakePrivateFolder(path.substr(0, slash));
  // Written aside and renamed over the old file, so a kill midway leaves the old one whole.
  if (!kiv::stream::WriteFileAtomically(path, text.data(), text.size(), 0600)) {
    KIV_LOG(kiv::kLogError, "[CrmManager] the action file cannot be written: %s", path.c_str());
    return CrmResult::kSaveFailed;
  }
  return 0;
}

// Restores in a fixed order: the saved states, the request for the server time, then the live
// campaigns and fatigue groups. The campaigns must already be configured, since records are only
// matched against those that exist.
std::int32_t CrmManager::DeserializeActions() {
  const std::string path = GetDataFilePath(kActionFileName);
  if (path.empty()) return CrmResult::kLoadFailed;
  std::ifstream in(path, std::ios::binary);
  if (!in) return CrmResult::kLoadFailed;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Older versions may have left the document plain; only an object counts as one (a base64
  // text of digits alone would read as a number).
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, bytes) != 0 || !document.isObject()) {
    document = Json::Value();
    if (!DecryptActionData(bytes, document) || !document.isObject()) {
      // Kept aside for a look later; the next save starts a fresh file.
      const std::string damaged = path + ".damaged";
      // On POSIX systems the rename replaces a damaged file kept earlier, so at most the latest
      // one is there.
      if (std::rename(path.c_str(), damaged.c_str()) == 0)
        KIV_LOG(kiv::kLogWarning, "[CrmManager] the action file is unreadable; kept as %s", damaged.c_str());
      return CrmResult::kLoadFailed;
    }
  }
  Json::Value log(Json::objectValue);
  log["1.Function Name"] = "DeserializeActions";
  log["serializationData"] = document;
  WriteCrmLog(log);

  const Json::Value* data = crm::Member(document, "data");
  // A document without a "data" array is still accepted: the saved states and campaigns stay as
  // they are, and the fatigue groups are read all the same.
  const bool haveData = data != nullptr && data->isArray();
  if (haveData) {
    // This lock ends with the block, before the campaign lock is taken below; holding it until
    // then would reverse the order SerializeActions uses and could deadlock.
    std::lock_guard<std::recursive_mutex> states(stateLock_);
    savedStates_.clear();
    for (const Json::Value& record : *data) {
      auto state = std::make_shared<CrmCampaign>(this, true);
      state->Parse(record);  // only the id counts: a state has no frequency
      // The result is not checked, so a record with a bad impression still becomes a saved state,
      // holding what was read before the bad entry.
      state->ApplyStateJson(record);
      state->loadedFromFile = true;
      savedStates_.push_back(std::move(state));
    }
  }
  // Asked only after the saved states are filled, because the answer may come at once, inside this
  // call, and must find the new expiries.
  if (requestServerTime) {
    requestServerTime([](bool obtained, std::int64_t serverSeconds) {
      // The manager is looked up again instead of captured, since a late answer may arrive after
      // it has been destroyed.
      if (const std::shared_ptr<CrmManager> manager = CrmManager::GetInstance())
        manager->OnServerTime(obtained, serverSeconds);
    });
  }
  std::lock_guard<std::recursive_mutex> campaigns(campaignLock_);
  if (haveData) {
    for (const std::shared_ptr<CrmCampaign>& campaign : campaigns_) {
      for (const Json::Value& record : *data) campaign->ApplyStateJson(record);
      // Cleared so that ToStateJson works out the expiry afresh from the live campaign's own
      // limits.
      campaign->loadedFromFile = false;
    }
  }
  if (const Json::Value* groups = crm::Member(document, "fatigue_groups"); groups != nullptr && groups->isArray()) {
    for (const Json::Value& record : *groups) {
      const Json::Value* name = crm::Member(record, "GroupName");
      // A record of a group that the current configuration does not have finds nothing and is
      // passed over.
      const auto found = fatigueGroups_.find(name != nullptr ? crm::ScalarText(*name) : std::string());
      if (found != fatigueGroups_.end()) found->second->FromJson(record);
    }
  }
  return 0;
}

void CrmManager::OnServerTime(bool obtained, std::int64_t serverSeconds) {
  std::lock_guard<std::recursive_mutex> states(stateLock_);
  // Without a time the threshold is 0, and as an unsigned expiry is never below 0 nothing is
  // dropped. With a server time of 1000, an expiry of 100 goes and one of 5000 stays; an expiry
  // equal to the time stays too.
  const std::int64_t threshold = obtained ? serverSeconds : 0;
  savedStates_.erase(std::remove_if(savedStates_.begin(), savedStates_.end(),
                                    [&](const std::shared_ptr<CrmCampaign>& state) {
                                      return static_cast<std::int64_t>(state->expiry) < threshold;
                                    }),
                     savedStates_.end());
}

std::int32_t CrmManager::DownloadPopupList(const std::vector<std::string>& ids) {
  if (ids.empty()) return 0;
  std::string joined;
  // Joining first and splitting again below is what breaks up texts that hold commas: "a,b" and
  // "c" become "a,b,c" and lead to three requests.
  for (std::size_t i = 0; i < ids.size(); ++i) joined += (i == 0 ? "" : ",") + ids[i];
  if (joined.empty()) return 0;
  Json::Value start(Json::objectValue);
  start["Function Name"] = "DownloadPopupList";
  start["start_to_download"] = joined;
  WriteCrmLog(start);
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = joined.find(',', from);
    const std::string id = joined.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    Json::Value record(Json::objectValue);
    record["Function Name"] = "DownloadPopups";
    record["download_request_for_id"] = id;
    WriteCrmLog(record);
    const std::shared_ptr<PopUpsLib> popUps = popUps_.lock();
    // The library is held weakly and looked up for each id, so the loop ends as soon as it is
    // gone; the log record of that id has been written by then.
    if (!popUps) break;
    popUps->DownloadPopup(id);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return 0;
}

// Each id is followed by a newline, the last one included, and an empty list gives an empty file.
void CrmManager::WritePopupFile(const std::vector<std::string>& ids) {
  const std::string path = GetDataFilePath(kPopupFileName);
  writtenPopupIds_ = ids;
  if (path.empty()) return;
  std::string text;
  for (const std::string& id : ids) text += id + "\n";
  if (!kiv::stream::WriteFileAtomically(path, text.data(), text.size(), 0600))
    KIV_LOG(kiv::kLogError, "[CrmManager] the pop-up list cannot be written: %s", path.c_str());
}
