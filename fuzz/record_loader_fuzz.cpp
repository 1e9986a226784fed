// The record database's file reader on arbitrary bytes: reads stay inside the data, a load that
// fails leaves what it stored whole, and whatever a binary load stored saves and loads back the
// same (plain, enciphered and with redundant copies).
//
// Input: byte 0 bits 0-1 pick what the rest is: 0 a file; 1 a body the target seals plain (so
// the reader gets past the CRC); 2 a body it seals enciphered under the fixed test key; 3 a file
// read with a redundancy count of 4. Bits 2-3 pick the tree's storage type before the load (0, 1,
// 2; 3 counts as 0).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "mirel/RecordDB.h"
#include "stream/MemoryStream.h"
#include "scene_fuzz_kit.h"
#include "stream/Xtea.h"
#include "fuzz_check.h"

namespace {

const char* const kTestKey = "fixed fuzzing key";

void Put32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

std::string Seal(const std::string& body, bool encipher) {
  std::string sealed;
  Put32(sealed, kiv::Crc32(body.data(), body.size()));
  sealed += body;
  std::string file("\xED", 1);
  Put32(file, encipher ? 1 : 0);
  if (!encipher) return file + sealed;
  std::vector<std::uint32_t> words;
  kiv::XteaEncrypt(sealed.data(), static_cast<std::uint32_t>(sealed.size()), kiv::String(kTestKey), words);
  Put32(file, static_cast<std::uint32_t>(4 + words.size() * 4));
  Put32(file, static_cast<std::uint32_t>(sealed.size()));
  file.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
  return file;
}

// The tree as text, records in name order, so two trees compare whatever their map order.
std::string Canonical(const RecordDB& db) {
  std::vector<const RecordDB::Records::value_type*> records;
  for (const auto& entry : db.GetRecords()) records.push_back(&entry);
  std::sort(records.begin(), records.end(),
            [](const auto* a, const auto* b) { return kiv::String::Compare(a->first, b->first) < 0; });
  std::string out = "{";
  for (const auto* entry : records) {
    const RecordDB::Record& r = entry->second;
    out += std::string(entry->first.CStr(), entry->first.Length()) + ':' + std::to_string(r.type) + '=';
    switch (r.type) {
      case RecordDB::kBool:
      case RecordDB::kInt32:
      case RecordDB::kFloat:
        out.append(reinterpret_cast<const char*>(r.scalar), 4);
        break;
      case RecordDB::kInt64:
      case RecordDB::kDouble:
        out.append(reinterpret_cast<const char*>(r.scalar), 8);
        break;
      case RecordDB::kString:
        out += r.text;
        break;
      case RecordDB::kBinary:
        out.append(reinterpret_cast<const char*>(r.bytes.data), r.bytes.size);
        break;
      case RecordDB::kTree:
        out += Canonical(*r.tree);
        break;
      default:
        break;
    }
    out += ';';
  }
  return out + '}';
}

void Configure(RecordDB& db, std::uint32_t redundancy, std::uint32_t storage) {
  db.cipherKey = kTestKey;
  db.redundancyCount = redundancy;
  db.storageType = storage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t mode = data[0] & 3;
  const std::uint32_t storage = (data[0] >> 2) & 3;
  const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = mode == 1 ? Seal(payload, false) : mode == 2 ? Seal(payload, true) : payload;
  const std::uint32_t redundancy = mode == 3 ? 4 : 0;

  RecordDB db;
  Configure(db, redundancy, storage == 3 ? 0 : storage);
  kiv::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
  db.Load(stream);
  fuzz::Check(!stream.IsOpen());

  // Saving never fails to write the records it holds: a binary tree reads back the same.
  kiv::MemoryStream saved;
  db.Save(saved);
  if (db.storageType == RecordDB::kStorageBinary) {
    RecordDB back;
    Configure(back, redundancy, RecordDB::kStorageBinary);
    back.cipherMode = db.cipherMode;
    saved.Seek(0);
    fuzz::Check(back.Load(saved));
    fuzz::Check(Canonical(back) == Canonical(db));
  }
  return 0;
}
