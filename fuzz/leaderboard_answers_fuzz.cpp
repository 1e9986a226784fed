// The leaderboard tasks' reading of arbitrary answers: the records of the answer bytes, the "data"
// extraction of the read tasks, and the entry reader over every record and every extracted entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Online/Leaderboard.h"
#include "Online/Tasks/Impl/LeaderboardTasks.h"
#include "fuzz_check.h"
#include "online-client/services/BaseServiceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<NyraResponse> records;
  if (BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(data), size, records, 0) != 0) return 0;
  std::vector<Json::Value> responses;
  for (const NyraResponse& record : records) {
    responses.push_back(record.value);
    const LeaderboardEntry entry = LeaderboardEntry::Parse(record.value);
    if (!record.value.isObject()) fuzz::Check(entry.score == 0 && entry.rank == 0 && entry.credential.empty());
  }
  Json::Value extracted(Json::arrayValue);
  const bool found = ExtractLeaderboardData(responses, extracted);
  if (!found) return 0;
  fuzz::Check(extracted.isArray() || extracted.isNull());
  fuzz::Check(!responses.empty());
  for (const Json::Value& element : extracted) (void)LeaderboardEntry::Parse(element);
  return 0;
}
