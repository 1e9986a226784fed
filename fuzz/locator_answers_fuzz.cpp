// The readers of the locator's and the data-centre service's answers: configuration answers (the
// locator's address and named addresses), the Date texts of locator answers, and the data-centre
// list as response records. The first byte picks the reader; the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Dressin.h"
#include "vtwebtools/Json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      std::string url = "unchanged";
      const std::int32_t result = Dressin::ReadServiceUrls(answer, url);
      fuzz::Check(result == 0 || (result == -34 && url == "unchanged"));
      Json::Value document;
      if (vtwebtools::JsonReader::Parse(document, answer) == 0) {
        for (const char* name : {"dressin", "status", "auth", "ndid", ""}) {
          std::string found;
          const std::int32_t code = Dressin::FindServiceUrlIn(document, name, found);
          fuzz::Check(code == 0 || code == -3 || code == -34);
        }
      }
      break;
    }
    case 1: {
      std::int64_t seconds = 0;
      if (Dressin::ParseHttpDate(answer, seconds)) fuzz::Check(answer.size() == 29);
      break;
    }
    default: {
      std::vector<NyraResponse> records;
      const std::int32_t result = BaseServiceManager::ParseResponse(answer.data(), answer.size(), records, 28);
      fuzz::Check(result == 0 || (result == -12 && records.empty()));
      for (const NyraResponse& record : records) fuzz::Check(record.tag == 28);
      break;
    }
  }
  return 0;
}
