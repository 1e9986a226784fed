/*
 * Puts one given content behind each stream class in turn, so that a single set of typed tests can
 * run over them all. A case is a struct passed as a template argument: its static Make stores or
 * wraps the content and hands back a Made, and its constants tell the tests which of the permitted
 * behaviours to expect. Several cases derive from another one to take over its constants and hide
 * only its Make. The helpers supply reproducible bytes, enciphered files and a registry that
 * starts empty.
 */
#pragma once
// Ways to put given bytes behind every stream class, for the contract tests that run over all of
// them. Each case says where its class departs from the common contract.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "stream/AssetCatalogFactory.h"
#include "stream/AtomicFileStream.h"
#include "stream/EncryptedStream.h"
#include "stream/FileStream.h"
#include "stream/MMapStream.h"
#include "stream/MemoryStream.h"
#include "stream/StreamUtil.h"
#include "stream/SubStream.h"
#include "stream/RedundantStream.h"
#include "stream/StreamManager.h"
#include "stream/Xtea.h"
#include "stream/ZipFileSystem.h"
#include "testkit/ZipBuilder.h"
#include "testkit/TempDir.h"

namespace streamcases {

struct Made {
  std::unique_ptr<kiv::IStream> stream;
  // A shared_ptr<void> can hold objects of unrelated types and still destroys each with its own
  // deleter, so one list serves strings, streams and archives.
  std::vector<std::shared_ptr<void>> keep;  // objects the stream borrows
};

// The same length and seed give the same bytes, so a test can call this again instead of keeping a
// copy. A shorter result is a prefix of a longer one with the same seed.
inline std::string Bytes(std::size_t n, std::uint32_t seed = 1) {
  std::string s(n, '\0');
  // Adding 1 makes seed 0 start from 1. A state of 0 would stay 0 through the shifts and give
  // nothing but zero bytes.
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

inline kiv::String Path(const std::filesystem::path& p) { return kiv::String(p.string().c_str()); }

// Opens the stream, reads GetSize bytes and closes it again.
inline std::string ReadAllOf(kiv::IStream& s) {
  s.Open();
  std::string out(s.GetSize(), '\0');
  // The string is cut to the count that Read returned, so a short read shows up as a shorter
  // result and not as trailing zeros.
  out.resize(s.Read(out.data(), static_cast<std::uint32_t>(out.size())));
  s.Close();
  return out;
}

// A temporary folder and a fresh stream registry for each test.
class RegistryTest : public testkit::TempDirTest {
 protected:
  // Drops mounts that an earlier test in the same process left behind.
  RegistryTest() { kiv::StreamManager::Destroy(); }
  // This body runs before the destructor of TempDirTest, so the registry is gone before the
  // folder's fixture is torn down.
  ~RegistryTest() override { kiv::StreamManager::Destroy(); }
  kiv::StreamManager& Registry() { return kiv::StreamManager::Instance(); }
};

// The stored form of an enciphered variant: format 1, then (length, CRC-32, content) enciphered.
inline std::string EncipheredFile(const std::string& content, const kiv::String& key) {
  std::string head(8, '\0');
  const auto length = static_cast<std::uint32_t>(content.size());
  kiv::MemoryViewStream view(content.data(), length);
  // The sum is taken over the plain content, before enciphering, and does not cover the length
  // field.
  const std::uint32_t crc = kiv::stream::Crc32(view, length);
  std::memcpy(head.data(), &length, 4);
  std::memcpy(head.data() + 4, &crc, 4);
  head += content;
  std::vector<std::uint32_t> words;
  kiv::XteaEncrypt(head.data(), static_cast<std::uint32_t>(head.size()), key, words);
  // The explicit length 2 is needed because the second byte is zero; without it the string would
  // end after the first.
  std::string file("\x01\x00", 2);
  // The byte count comes from the words and not from head, so the cipher's whole output is stored
  // even where it is longer than its input.
  file.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
  return file;
}

struct FileCase {
  static constexpr bool kPartialTypedReads = true;  // typed reads deliver what remains
  // Decides what Seek(1500) on 1000 bytes must leave in Tell: 1000 where this is true, 1500 where
  // it is false.
  static constexpr bool kSeekClamps = false;
  // Where this is false, Map must return null and IsMapped must stay false.
  static constexpr bool kMaps = true;
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return {std::make_unique<kiv::FileStream>(Path(dir.Write("file.bin", content))), {}};
  }
};

struct MMapCase {
  // With three bytes left, a 32-bit read must return 0 and leave the position where it was.
  static constexpr bool kPartialTypedReads = false;
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = true;
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return {std::make_unique<kiv::MMapStream>(Path(dir.Write("mapped.bin", content))), {}};
  }
};

// A view at an offset that is not a multiple of the page size, with bytes after it.
struct MMapRangeCase : MMapCase {
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    // Empty content goes through the whole-file case, so no range of length 0 is ever asked for.
    if (content.empty()) return MMapCase::Make(content, dir);
    // 4099 is 4096 + 3, so the range starts off any page boundary. The bytes on both sides come
    // from other seeds, so a wrong offset or length shows up as wrong content.
    const std::string file = Bytes(4099, 7) + content + Bytes(33, 8);
    return {std::make_unique<kiv::MMapStream>(Path(dir.Write("range.bin", file)), 4099,
                                              static_cast<std::uint32_t>(content.size())),
            {}};
  }
};

struct MemoryCase {
  static constexpr bool kPartialTypedReads = false;
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = true;
  static Made Make(const std::string& content, const testkit::TempDir&) {
    return {std::make_unique<kiv::MemoryStream>(content.data(), static_cast<std::uint32_t>(content.size())), {}};
  }
};

struct MemoryViewCase : MemoryCase {
  static Made Make(const std::string& content, const testkit::TempDir&) {
    // The view refers to these bytes, so they live in a shared string whose address stays fixed
    // while the Made is moved. A string held by value could carry short content to a new address.
    auto block = std::make_shared<std::string>(content);
    return {std::make_unique<kiv::MemoryViewStream>(block->data(), static_cast<std::uint32_t>(block->size())), {block}};
  }
};

struct AlignedMemoryCase : MemoryCase {
  static Made Make(const std::string& content, const testkit::TempDir&) {
    auto s = std::make_unique<kiv::AlignedMemoryStream>(static_cast<std::uint32_t>(content.size()), 64);
    s->Write(content.data(), static_cast<std::uint32_t>(content.size()));
    // Write leaves the position at the end and a memory stream keeps it across Open, so without
    // this the tests would start reading behind the content.
    s->Seek(0);
    return {std::move(s), {}};
  }
};

// A window at an odd offset of a file stream.
struct SubCase {
  static constexpr bool kPartialTypedReads = true;
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = false;  // a window never maps
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    auto file = std::make_shared<kiv::FileStream>(Path(dir.Write("outer.bin", Bytes(13, 3) + content + Bytes(9, 4))));
    // The window gets a bare pointer, so the file stream has to travel in keep. The window covers
    // bytes 13 up to 13 + size of the outer file.
    return {std::make_unique<kiv::SubStream>(static_cast<kiv::IStream*>(file.get()), 13,
                                             static_cast<std::uint32_t>(content.size())),
            {file}};
  }
};

struct EncryptedCase {
  static constexpr bool kPartialTypedReads = false;
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = true;
  static Made Make(const std::string& content, const testkit::TempDir&) {
    const std::string stored = EncipheredFile(content, "contract key");
    // The local stored ends with this function, so this relies on MemoryStream holding its own
    // bytes. The key given to the variant must equal the one used for enciphering.
    auto inner = std::make_unique<kiv::MemoryStream>(stored.data(), static_cast<std::uint32_t>(stored.size()));
    return {
        std::make_unique<kiv::EncryptedStream>(std::move(inner), kiv::EncryptedVariant{"contract key", ".xtea", "xml"}),
        {}};
  }
};

struct AtomicCase {
  static constexpr bool kPartialTypedReads = false;
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = true;
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return {std::make_unique<kiv::AtomicFileStream>(Path(dir.Write("atomic.bin", content)), kiv::kReadMode), {}};
  }
};

struct AssetCase {
  static constexpr bool kPartialTypedReads = false;
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = true;
  // Asking for more than is left gives 0 bytes here, not the rest. Cases that don't declare this
  // constant count as false through AllOrNothing.
  static constexpr bool kAllOrNothingReads = true;
  static Made Make(const std::string& content, const testkit::TempDir&) {
    return {std::make_unique<kiv::AssetCatalogStream>(
                std::make_shared<std::vector<std::uint8_t>>(content.begin(), content.end())),
            {}};
  }
};

// An entry of a generated archive, opened through the zip file system.
template <std::uint16_t kMethod, bool kOnDemand, bool kDescriptor>
Made ZipEntryStream(const std::string& content, const testkit::TempDir& dir) {
  // The entry lies between two others of different content, so a wrong start or end of its data
  // would be noticed. Method and descriptor apply to the tested entry alone.
  testkit::ZipBuilder zip;
  zip.File("before.bin", Bytes(777, 11), testkit::ZipBuilder::kDeflated)
      .Directory("data")
      .File("data/entry.bin", content, kMethod, kDescriptor)
      .File("after.bin", Bytes(99, 12));
  auto archive = std::make_shared<kiv::ZipFileSystem>(Path(dir.Write("archive.zip", zip.Build())));
  // Set before OpenEntry, so that the setting is in force when the stream is made.
  archive->SetInflateOnDemand(kOnDemand);
  return {archive->OpenEntry(archive->FindPath(0, "data/entry.bin").index), {archive}};
}

// A stored entry is expected to behave like a mapped file, and a deflated one that is not inflated
// on demand like a memory stream; the base classes state this.
struct ZipStoredCase : MMapCase {
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return ZipEntryStream<testkit::ZipBuilder::kStored, false, false>(content, dir);
  }
};
struct ZipDeflatedCase : MemoryCase {
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return ZipEntryStream<testkit::ZipBuilder::kDeflated, false, false>(content, dir);
  }
};
struct ZipDescriptorCase : MemoryCase {
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return ZipEntryStream<testkit::ZipBuilder::kDeflated, false, true>(content, dir);
  }
};
// The inflate-on-demand stream: typed reads deliver what remains and Seek is not clamped.
struct ZipStreamCase {
  static constexpr bool kPartialTypedReads = true;
  static constexpr bool kSeekClamps = false;
  static constexpr bool kMaps = true;
  static Made Make(const std::string& content, const testkit::TempDir& dir) {
    return ZipEntryStream<testkit::ZipBuilder::kDeflated, true, true>(content, dir);
  }
};

// A redundant file of three copies, read back through the wrapper.
struct RedundantCase {
  static constexpr bool kPartialTypedReads = true;  // a window: reads deliver what remains
  static constexpr bool kSeekClamps = true;
  static constexpr bool kMaps = false;
  static Made Make(const std::string& content, const testkit::TempDir&) {
    auto file = std::make_shared<kiv::MemoryStream>();
    kiv::RedundantStream writer(file.get(), 3);
    writer.Open();
    writer.Write(content.data(), static_cast<std::uint32_t>(content.size()));
    writer.Close();
    // Writing moved the position of the shared memory stream, and it would keep that position when
    // the reader opens it.
    file->Seek(0);
    return {std::make_unique<kiv::RedundantStream>(static_cast<kiv::IStream*>(file.get())), {file}};
  }
};

template <class Case>
constexpr bool AllOrNothing() {
  // The requires expression is false, not an error, when the constant is missing, because Case is
  // a template parameter.
  if constexpr (requires { Case::kAllOrNothingReads; }) return Case::kAllOrNothingReads;
  return false;
}

}  // namespace streamcases
