// The config store's readers of stored files: a blob and the stored-config list text. The first
// byte picks the reader; the rest is the file's bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "online-client/storage/ConfigStore.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* first = data + 1;
  const std::uint8_t* end = data + size;
  if (data[0] % 2 == 0) {
    std::string text;
    if (ConfigStore::DecryptBlob(first, end, text) == 0) {
      // What reads is sealed again into a blob that reads to the same text.
      fuzz::Check(text.size() + 36 <= static_cast<std::size_t>(end - first));
      std::vector<std::uint8_t> blob;
      fuzz::Check(ConfigStore::EncryptBlob(text, blob) == 0);
      std::string again;
      fuzz::Check(ConfigStore::DecryptBlob(blob.data(), blob.data() + blob.size(), again) == 0 && again == text);
    }
  } else {
    std::map<std::int64_t, StoredConfigFile> files;
    ConfigStore::ParseFilesConfig(std::string_view(reinterpret_cast<const char*>(first), size - 1), files);
    // Only the store's own names get into the list.
    for (const auto& [key, entry] : files) fuzz::Check(ConfigStore::IsConfigFileName(entry.fileName));
  }
  return 0;
}
