// The online client's readers of stored identity texts: the older layout's description of a data
// object, the enciphered user-id record, the stored global device id and the keychain store's
// item files. The first byte picks the reader; the rest is the stored text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online-client/identity/GlobalDeviceIdManager.h"
#include "online-client/identity/NyraDeviceId.h"
#include "keychain/ShareKeychainStore.h"
#include "vtwebtools/Codec.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {
      std::vector<std::uint8_t> bytes;
      if (NyraDeviceId::ParseDataDescription(text, bytes)) {
        // What parses is written back in a form that parses to the same bytes.
        std::vector<std::uint8_t> again;
        fuzz::Check(NyraDeviceId::ParseDataDescription(NyraDeviceId::MakeDataDescription(bytes), again));
        fuzz::Check(again == bytes);
        fuzz::Check(bytes.size() <= text.size() / 2);
      }
      break;
    }
    case 1: {
      const auto record = NyraDeviceId::DecryptUserIdRecord(text);
      if (record) {
        fuzz::Check(record->size() == vtwebtools::Codec::GetDecodedBase64Size(text, false));
        fuzz::Check(record->size() % 4 == 0 && !record->empty());
        std::uint8_t id[NyraDeviceId::kIdSize];
        NyraDeviceId::ReadIdBytes(*record, id);
        const std::string password = NyraDeviceId::ReadPassword(*record);
        fuzz::Check(password.size() <= record->size());
        fuzz::Check(password.find(' ') == std::string::npos && password.find('\0') == std::string::npos);
      }
      break;
    }
    case 2: {
      std::string id;
      if (GlobalDeviceIdManager::DecodeStoredGlobalDeviceId(text, id)) {
        fuzz::Check(!id.empty() && id.size() < 20);
        fuzz::Check(id.find_first_not_of("0123456789") == std::string::npos);
        // A valid id stores and reads back unchanged.
        std::string back;
        fuzz::Check(GlobalDeviceIdManager::DecodeStoredGlobalDeviceId(
            GlobalDeviceIdManager::EncodeStoredGlobalDeviceId(id), back));
        fuzz::Check(back == id);
      }
      break;
    }
    default: {
      ShareKeychainStore::Attributes item;
      if (ShareKeychainStore::DecodeItem(text, item)) {
        ShareKeychainStore::Attributes again;
        fuzz::Check(ShareKeychainStore::DecodeItem(ShareKeychainStore::EncodeItem(item), again));
        fuzz::Check(again == item);
      }
      break;
    }
  }
  return 0;
}
