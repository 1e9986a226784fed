// What the asset cache and the global device id service read from outside: the bytes of a cache
// e-tag file (first byte even) and the answer of an id assignment or lookup (first byte odd). A
// read either gives its value with 0 or one of its failure codes, and a read e-tag written again
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Quen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    std::string etag = "before";
    std::string version;
    const std::int32_t result = Nyra_Quen::DecodeCachedAssetEtag(bytes, etag, version);
    fuzz::Check(result == 0 || result == NyraResult::kAssetCacheUnreadable || result == NyraResult::kNoAssetCache);
    if (result != 0) {
      fuzz::Check(etag == "before");
      return 0;
    }
    std::string again, againVersion;
    fuzz::Check(Nyra_Quen::DecodeCachedAssetEtag(Nyra_Quen::EncodeCachedAssetEtag(etag), again, againVersion) == 0);
    fuzz::Check(again == etag && againVersion == "v1");
    return 0;
  }
  std::string id = "before";
  const std::int32_t result = Nyra_GlobalDeviceID::ReadGlobalIdAnswer(bytes, id);
  fuzz::Check(result == 0 || result == -12 || result == -24 || result == -300);
  if (result != 0) fuzz::Check(id.empty());
  return 0;
}
