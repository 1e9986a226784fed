// The retrieval's walk over a messaging answer: the records of arbitrary answer bytes, the
// hand-over of those from a trusted sender to the data-centre selection (its reader of change
// messages stands in for the selector, without storing anything), and the "id" read of the ones it
// takes. The first byte picks the trusted senders; the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/DataCenterSelector.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Pilvo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> trusted;
  if (data[0] & 1u) trusted.push_back("ldap:system");
  if (data[0] & 2u) trusted.push_back("");
  const std::uint8_t* body = size > 1 ? data + 1 : nullptr;
  const auto length = static_cast<std::int32_t>(size - 1);

  std::size_t offered = 0;
  std::size_t instructions = 0;
  Nyra_Pilvo::RetrievedMessages sorted;
  Nyra_Pilvo::SortRetrievedMessages(
      body, length, trusted,
      [&](const Json::Value& message) {
        ++offered;
        fuzz::Check(message.isObject() && message["from"].isString());
        const bool instruction =
            DataCenterSelector::ReadChangeMessage(message).kind != DataCenterSelector::ChangeMessage::kNone;
        instructions += instruction ? 1 : 0;
        return instruction;
      },
      sorted);

  // Every record is either kept, in answer order, or was taken by the selector.
  std::vector<NyraResponse> all;
  if (body &&
      BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body), size - 1, all, Pilvo::kMessageRecord) != 0)
    all.clear();
  fuzz::Check(sorted.kept.size() + instructions == all.size());
  fuzz::Check(offered <= all.size());
  fuzz::Check(sorted.takenIds.size() <= instructions);
  if (trusted.empty()) fuzz::Check(offered == 0);
  std::size_t next = 0;
  for (const NyraResponse& kept : sorted.kept) {
    fuzz::Check(kept.tag == Pilvo::kMessageRecord);
    while (next < all.size() && !(all[next].value == kept.value)) ++next;
    fuzz::Check(next < all.size());
    ++next;
  }
  for (const std::string& id : sorted.takenIds) fuzz::Check(!id.empty());
  return 0;
}
