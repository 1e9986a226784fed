// The ".texts" reader on arbitrary bytes: the index walk and the text reads stay inside the stream,
// reference expansion ends, every index entry that is wholly present becomes exactly one key, and
// reading the same file again gives the same texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "stream/MemoryStream.h"
#include "text/LocalizationManager.h"
#include "fuzz_check.h"

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The keys of the index entries that lie wholly inside the data, walked independently of the reader.
std::vector<std::string> IndexKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> keys;
  if (size < 8) return keys;
  const std::uint32_t count = U32(data);
  std::size_t at = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (size - at < 4) break;
    const std::uint64_t n = U32(data + at);
    if (size - at - 4 < n + 4) break;
    keys.emplace_back(reinterpret_cast<const char*>(data + at + 4), static_cast<std::size_t>(n));
    at += 4 + n + 4;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* manager = new kiv::LocalizationManager();
  kiv::TextTable& table = manager->Table();
  table.Clear();

  const auto length = static_cast<std::uint32_t>(size);
  auto load = [&] {
    auto stream = std::make_shared<kiv::MemoryViewStream>(static_cast<const void*>(data), length);
    stream->Open();
    table.LoadFile(stream);
    stream->Close();
  };
  load();

  const std::vector<std::string> keys = IndexKeys(data, size);
  std::set<std::uint32_t> hashes;
  for (const auto& k : keys) hashes.insert(k.empty() ? 0 : kiv::StringPool::Hash(k.data(), k.size()));
  fuzz::Check(table.Size() == hashes.size());

  std::vector<std::string> first;
  for (const auto& k : keys) {
    const kiv::String& text = table.Lookup(std::string_view(k));
    fuzz::Check(text.Length() <= kiv::TextTable::kExpansionBudget + size);
    first.emplace_back(text.View());
  }

  // The same bytes loaded again as a second file: no new keys, the same texts.
  load();
  fuzz::Check(table.Size() == hashes.size());
  for (std::size_t i = 0; i < keys.size(); ++i) fuzz::Check(table.Lookup(std::string_view(keys[i])).View() == first[i]);
  return 0;
}
