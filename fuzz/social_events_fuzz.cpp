// The community events' readers of outside bytes: the local store (deciphered with the built-in
// key, then read), the account answer's participations, the events answer's records and the
// summary. The first byte picks the reader; the rest is the input. Whatever is read back is whole:
// each event is an object whose compact text parses again, and a summary written from the entries
// read has one element per entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bramlib/SocialEvent.h"
#include "Bramlib/SocialEventsManagerImpl.h"
#include "core/PlatformConfig.h"
#include "fuzz_check.h"
#include "sdkutils/Xxtea.h"

namespace {

void CheckEvents(const std::vector<std::shared_ptr<SocialEvent>>& events) {
  for (const std::shared_ptr<SocialEvent>& event : events) {
    fuzz::Check(event && event->Root().IsObject());
    vtotv3::JsonDocument again;
    again.Parse(event->ToJson().c_str());
    fuzz::Check(!again.HasParseError() && again.IsObject() && again.MemberCount() == event->MemberCount());
    std::int32_t version = 0;
    event->GetVersion(version);
    event->GetStatus();
    event->GetEventType();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {
      // Deciphered bytes, then the plain text as it stands (a store read with the wrong key).
      std::string text;
      sdkutils::XxteaDecrypt(input, text, kiv::PlatformConfig::Instance().socialEventsStoreKey.data());
      for (const std::string* candidate : {static_cast<const std::string*>(&text), &input}) {
        std::vector<std::shared_ptr<SocialEvent>> loaded;
        std::set<std::string> finished;
        if (!SocialEventsManagerImpl::ReadStoreText(*candidate, loaded, finished)) {
          fuzz::Check(loaded.empty() && finished.empty());
          continue;
        }
        CheckEvents(loaded);
        // What was read writes back and reads again the same.
        std::vector<std::shared_ptr<SocialEvent>> again;
        std::set<std::string> finishedAgain;
        fuzz::Check(SocialEventsManagerImpl::ReadStoreText(SocialEventsManagerImpl::StoreText(loaded, finished), again,
                                                           finishedAgain));
        fuzz::Check(again.size() == loaded.size() && finishedAgain == finished);
      }
      break;
    }
    case 1: {
      std::vector<std::string> ids;
      if (!SocialEventsManagerImpl::ReadParticipations(input, ids)) fuzz::Check(ids.empty());
      break;
    }
    case 2: {
      // Records separated by NUL bytes.
      std::vector<std::string> records;
      std::size_t at = 0;
      while (at <= input.size()) {
        std::size_t end = input.find('\0', at);
        if (end == std::string::npos) end = input.size();
        records.push_back(input.substr(at, end - at));
        at = end + 1;
      }
      const auto events = SocialEventsManagerImpl::ReadEventRecords(records);
      fuzz::Check(events.size() <= records.size());
      CheckEvents(events);
      break;
    }
    default: {
      const auto entries = SocialEventsManagerImpl::ReadSummary(input);
      CheckEvents(entries);
      vtotv3::JsonDocument summary;
      summary.Parse(SocialEventsManagerImpl::SummaryText(entries).c_str());
      fuzz::Check(!summary.HasParseError() && summary.IsArray() && summary.Size() == entries.size());
      break;
    }
  }
  return 0;
}
