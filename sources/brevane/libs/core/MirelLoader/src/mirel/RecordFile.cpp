// Reading and writing RecordDB trees in their binary and XML layouts (RecordStorage.h), and the
// file storage.
#include <pugixml.hpp>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/EngineBase64.h"
#include "core/Log.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"
#include "stream/RedundantStream.h"
#include "stream/StreamUtil.h"
#include "stream/Xtea.h"

namespace {

// LoadBody chooses the layout by this first byte alone; a file that starts with anything else,
// such as '<', is taken as XML.
constexpr std::uint8_t kBinaryMarker = 0xED;
// The largest enciphered block a reader accepts.
constexpr std::uint32_t kMaxSealed = 0x2000000;

// Integers travel as their raw bytes in memory, so reader and writer must share one byte order. A
// short read counts as failure.
bool ReadU32(kiv::IStream& stream, std::uint32_t& value) { return stream.Read(&value, 4) == 4; }

void WriteU32(kiv::IWritableStream& stream, std::uint32_t value) { stream.Write(&value, 4); }

// The 16-bit stream form cuts a longer text to its length modulo 65 536.
void WriteText(kiv::IWritableStream& stream, const char* text, std::size_t length) {
  // The prefix and the body both use the cut length, which keeps the records after it aligned: a
  // text of 65,541 bytes is written as a length of 5 and its first 5 bytes.
  const auto cut = static_cast<std::uint16_t>(length);
  stream.Write(&cut, 2);
  stream.Write(text, cut);
}

// Lets pugixml save straight into an engine stream. It holds only a reference, so the stream must
// outlive the document.save call.
class StreamXmlWriter final : public pugi::xml_writer {
 public:
  explicit StreamXmlWriter(kiv::IWritableStream& stream) : stream_(stream) {}
  void write(const void* data, size_t size) override { stream_.Write(data, static_cast<std::uint32_t>(size)); }

 private:
  kiv::IWritableStream& stream_;
};

std::string FormatG(double value) {
  char text[64];
  // %g keeps six significant digits, so values in the XML layout are rounded: 0.1234567 is written
  // as 0.123457. The binary layout keeps every bit.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool XmlBool(const char* text) {
  // Only the first character counts, so "1", "true" and "Yes" are all true. Empty text yields its
  // terminating zero and so reads as false.
  const char c = text[0];
  return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

}  // namespace

void RecordDB::SetStorageType(std::uint32_t type) {
  // The redundancy count must be set before this call to have an effect. With a count, even
  // kStorageUnset turns into binary.
  if (redundancyCount != 0 && type != kStorageBinary) {
    KIV_LOG(kiv::kLogError, "Redundancy only works with BINARY formats. Format left to BINARY.");
    type = kStorageBinary;
  }
  storageType = type;
}

bool RecordDB::Load(kiv::IStream& source) {
  // Clearing comes before anything is read, so a failed load leaves the tree empty or partly
  // filled, not with its old records.
  Clear();
  std::unique_ptr<kiv::RedundantStream> redundant;
  kiv::IStream* stream = &source;
  if (redundancyCount != 0) {
    redundant = std::make_unique<kiv::RedundantStream>(&source);
    stream = redundant.get();
  }
  bool read = false;
  // An empty stream returns false without reaching LoadBody, so the storage type stays as it was.
  if (stream->Open() && stream->GetSize() != 0) read = LoadBody(*stream);
  if (stream->IsOpen()) stream->Close();
  return read;
}

bool RecordDB::LoadBody(kiv::IStream& stream) {
  // The total size is taken once; size - Tell() then gives the bytes left at each later step.
  const std::uint32_t size = stream.GetSize();
  std::uint8_t marker = 0;
  if (stream.Read(&marker, 1) != 1) return false;

  if (marker == kBinaryMarker) {
    // A tree already set to XML refuses a binary file here, before its cipher mode can be changed.
    if (storageType == kStorageXml) return false;
    storageType = kStorageBinary;
    std::uint32_t mode = 0;
    if (!ReadU32(stream, mode)) return false;
    // A damaged file may bring any mode; only a real one is kept, so a later save still writes the
    // records in a form this reader knows.
    if (mode == kCipherNone || mode == kCipherXtea) cipherMode = mode;
    // Any mode other than plain, a damaged one included, goes on to the enciphered branch, where
    // the length checks and the checksum decide.
    if (mode == kCipherNone) {
      std::uint32_t crc = 0;
      if (!ReadU32(stream, crc)) return false;
      // The checksum covers all that follows it, so damage is found before any record is built.
      if (kiv::stream::Crc32(stream, size - stream.Tell()) != crc) return false;
      kiv::scene::CheckedReader reader(stream);
      return LoadBinary(reader, 0);
    }
    // Enciphered block: L = 4 + E, N, then E bytes that decipher to the sealed body of N bytes.
    std::uint32_t block = 0, sealed = 0;
    // Both lengths are checked before memory is reserved, so a damaged file cannot ask for a huge
    // block. Here the bytes left still include the N field, which is why block is 4 + E.
    if (!ReadU32(stream, block) || block > size - stream.Tell() || block > kMaxSealed) return false;
    // At least 4 bytes are required because the sealed body starts with its checksum; otherwise
    // sealed - 4 would wrap below.
    if (!ReadU32(stream, sealed) || sealed > kMaxSealed || sealed < 4) return false;
    // Padding always adds 1 to 8 bytes, even to a whole number of 8-byte units: N = 12 gives 16
    // and N = 16 gives 24. The matching block fields are 20 and 28.
    const std::uint32_t enciphered = (sealed / 8 + 1) * 8;
    // The test for block < 4 comes first so that the unsigned block - 4 cannot wrap.
    if (block < 4 || enciphered != block - 4) return false;
    std::vector<std::uint32_t> words(enciphered / 4);
    if (stream.Read(words.data(), enciphered) != enciphered) return false;
    kiv::XteaDecrypt(words.data(), enciphered / 4, cipherKey);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
    std::uint32_t crc = 0;
    std::memcpy(&crc, bytes, 4);
    // This is also where a wrong cipher key shows: the deciphered bytes then fail to match their
    // checksum. Only the N real bytes are summed, not the padding.
    if (kiv::Crc32(bytes + 4, sealed - 4) != crc) return false;
    kiv::MemoryViewStream body(static_cast<const void*>(bytes), sealed);
    // Steps over the checksum to the record count. The words vector has to stay alive until
    // LoadBinary returns, since the body lies in it.
    body.Seek(4);
    kiv::scene::CheckedReader reader(body);
    return LoadBinary(reader, 0);
  }

  if (storageType == kStorageBinary) return false;
  SetStorageType(kStorageXml);
  // With a redundancy count the layout stays binary, and these bytes carry no binary header or
  // checksum: they are not read as a binary body.
  if (storageType != kStorageXml) return false;
  // Steps back over the byte read as a marker, which is the first character of the XML text.
  stream.Skip(-1);
  std::string text(size - stream.Tell(), '\0');
  // Trims the text to what was really read, so a short read leaves no zero bytes at the end for
  // the parser.
  text.resize(stream.Read(text.data(), static_cast<std::uint32_t>(text.size())));
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
  const pugi::xml_node root = document.child("root");
  if (!root) return false;
  return LoadXml(root, 0);
}

// Reads one tree and recurses for nested ones. On damage it returns false at every level, and the
// record being read is not stored: a half-read nested tree is dropped whole, while the root keeps
// its earlier records.
bool RecordDB::LoadBinary(kiv::scene::CheckedReader& reader, int depth) {
  storageType = kStorageBinary;
  std::uint32_t count = 0;
  if (!reader.U32(count)) return false;
  // Nothing is reserved from count, so a false, huge count simply ends at the first read that
  // fails.
  for (std::uint32_t i = 0; i < count; ++i) {
    kiv::String recordName;
    std::uint8_t code = 0;
    std::uint32_t size = 0;
    if (!reader.Str(recordName) || !reader.U8(code) || !reader.U32(size)) return false;
    Record record;
    record.type = code;
    // The size field steers only binary records and unknown codes. Scalars have a fixed width, and
    // strings and trees carry their own lengths.
    switch (code) {
      case kBool:
      case kInt32:
      case kFloat:
        if (!reader.Bytes(record.scalar, 4)) return false;
        break;
      case kInt64:
      case kDouble:
        if (!reader.Bytes(record.scalar, 8)) return false;
        break;
      case kString:
        if (!reader.StdStr(record.text)) return false;
        break;
      case kBinary:
        // The claimed size is compared with the data left before Reserve, so a damaged size does
        // not lead to a large allocation.
        if (!reader.Has(size)) return false;
        record.bytes.Reserve(size, true);
        if (!reader.Bytes(record.bytes.data, size)) return false;
        record.bytes.size = size;
        break;
      case kTree: {
        // The root has depth 0, so nested trees load at depths 1 to 255; a tree record met at
        // depth 255 fails the load. This bounds the recursion.
        if (depth + 1 >= kMaxDepth) return false;
        record.tree = std::make_shared<RecordDB>();
        if (!record.tree->LoadBinary(reader, depth + 1)) return false;
        break;
      }
      default:
        // Skipping by size keeps the reader aligned, and the record is still stored with its code,
        // so the name and type survive a later save.
        if (!reader.Skip(size)) return false;
        break;
    }
    // A saved name is one plain component: it is kept as it is, with no path parse or new interning.
    // A name with a separator or a zero byte goes through the path form as before.
    const char* text = recordName.CStr();
    const std::uint32_t length = recordName.Length();
    // On a repeated name a record of the same type replaces the earlier one, and one of another
    // type is ignored. An empty name also takes the path form.
    if (length != 0 && !std::memchr(text, '/', length) && !std::memchr(text, '\\', length) &&
        !std::memchr(text, 0, length))
      SetHere(recordName, record);
    else
      Set(recordName, record);
  }
  return true;
}

bool RecordDB::LoadXml(const pugi::xml_node& element, int depth) {
  for (pugi::xml_node node = element.child("record"); node; node = node.next_sibling("record")) {
    Record record;
    // A missing or unreadable type becomes 0, which gives a record of type kNone rather than an
    // error.
    record.type = static_cast<std::uint32_t>(std::strtoul(node.attribute("type").as_string("0"), nullptr, 10));
    // The empty default means the conversions below get a valid pointer even without the
    // attribute; a number then reads as 0.
    const char* value = node.attribute("value").as_string("");
    switch (record.type) {
      case kBool:
        record.SetBool(XmlBool(value));
        break;
      case kInt32:
        record.SetInt32(static_cast<std::int32_t>(std::strtol(value, nullptr, 10)));
        break;
      case kInt64:
        record.SetInt64(std::strtoll(value, nullptr, 10));
        break;
      case kFloat:
        record.SetFloat(std::strtof(value, nullptr));
        break;
      case kDouble:
        record.SetDouble(std::strtod(value, nullptr));
        break;
      case kString:
        record.text = value;
        break;
      case kBinary: {
        // Binary data sits in the element's text, not in an attribute. Without text, child_value
        // gives an empty string and the record stays empty.
        const char* text = node.child_value();
        std::vector<std::uint8_t> decoded;
        kiv::Base64Decode(std::strlen(text), text, decoded);
        if (!decoded.empty()) record.bytes.Append(decoded.data(), decoded.size());
        break;
      }
      case kTree:
        if (depth + 1 >= kMaxDepth) return false;
        record.tree = std::make_shared<RecordDB>();
        record.tree->storageType = kStorageXml;
        if (!record.tree->LoadXml(node, depth + 1)) return false;
        break;
      default:
        break;
    }
    const pugi::xml_attribute id = node.attribute("id");
    // Elements without an id are dropped. An id is treated as a path, so "video/quality" ends up
    // as quality in the nested tree video.
    if (id) Set(kiv::String(id.value()), record);
  }
  return true;
}

void RecordDB::Save(kiv::IWritableStream& target) {
  std::unique_ptr<kiv::RedundantStream> redundant;
  kiv::IWritableStream* stream = &target;
  // The count goes to the wrapper only for writing; Load builds its wrapper without one. From here
  // on, writes go through stream, not target.
  if (redundancyCount != 0) {
    redundant = std::make_unique<kiv::RedundantStream>(&target, redundancyCount);
    stream = redundant.get();
  }
  stream->Open();
  if (storageType == kStorageXml) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    SaveXml(root);
    StreamXmlWriter writer(*stream);
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
  } else {
    storageType = kStorageBinary;
    stream->Write(&kBinaryMarker, 1);
    WriteU32(*stream, cipherMode);
    // The body is built in memory first because its checksum stands in front of the records and,
    // when enciphered, so do its lengths.
    kiv::MemoryStream sealed;
    sealed.Open();
    // Holds four bytes for the checksum, filled in once the records are written. With the record
    // count after it, the body is at least 8 bytes long, so length - 4 cannot wrap.
    WriteU32(sealed, 0);
    SaveBinary(sealed);
    // Fetched only after the last write to the memory stream, so that it points at the finished
    // body.
    std::uint8_t* bytes = sealed.Data();
    const std::uint32_t length = sealed.GetSize();
    const std::uint32_t crc = kiv::Crc32(bytes + 4, length - 4);
    std::memcpy(bytes, &crc, 4);
    if (cipherMode == kCipherNone) {
      stream->Write(bytes, length);
    } else {
      // Every mode but plain is written enciphered, so no mode ever stands for a file without
      // its records.
      std::vector<std::uint32_t> words;
      // LoadBody accepts the block only if it holds (length / 8 + 1) * 8 bytes, so any change to
      // the padding must be made on both sides. The unpadded length is written as well, to tell
      // the reader where the body ends.
      kiv::XteaEncrypt(bytes, length, cipherKey, words);
      const auto enciphered = static_cast<std::uint32_t>(words.size() * 4);
      WriteU32(*stream, 4 + enciphered);
      WriteU32(*stream, length);
      stream->Write(words.data(), enciphered);
    }
    sealed.Close();
  }
  if (stream->IsOpen()) stream->Close();
}

std::uint32_t RecordDB::TreeSizeField() const {
  // Starts with the 4 bytes of the record count and adds only values, not names, type codes or
  // size fields. A tree holding an Int32 and the string "abc" gives 4 + 4 + (3 + 2) = 13.
  // LoadBinary does not use it to find the end of a tree.
  std::uint32_t sum = 4;
  for (const auto& [key, record] : records_) {
    switch (record.type) {
      case kBool:
      case kInt32:
      case kFloat:
        sum += 4;
        break;
      case kInt64:
      case kDouble:
        sum += 8;
        break;
      case kString:
        sum += static_cast<std::uint32_t>(record.text.size()) + 2;
        break;
      case kBinary:
        sum += static_cast<std::uint32_t>(record.bytes.size);
        break;
      case kTree:
        sum += record.tree->TreeSizeField();
        break;
      default:
        break;
    }
  }
  return sum;
}

void RecordDB::SaveBinary(kiv::IWritableStream& stream) {
  WriteU32(stream, static_cast<std::uint32_t>(records_.size()));
  // Records come out in hash-map order, which carries no meaning and may differ between saves of
  // equal trees.
  for (auto& [key, record] : records_) {
    WriteText(stream, key.CStr(), key.Length());
    const auto code = static_cast<std::uint8_t>(record.type);
    stream.Write(&code, 1);
    switch (record.type) {
      case kBool:
      case kInt32:
      case kFloat:
        WriteU32(stream, 4);
        stream.Write(record.scalar, 4);
        break;
      case kInt64:
      case kDouble:
        WriteU32(stream, 8);
        stream.Write(record.scalar, 8);
        break;
      case kString:
        // The 2 is for the length prefix that WriteText puts before the text: "abc" has a size
        // field of 5.
        WriteU32(stream, static_cast<std::uint32_t>(record.text.size()) + 2);
        WriteText(stream, record.text.data(), record.text.size());
        break;
      case kBinary:
        WriteU32(stream, static_cast<std::uint32_t>(record.bytes.size));
        stream.Write(record.bytes.data, static_cast<std::uint32_t>(record.bytes.size));
        break;
      case kTree:
        // Nested trees take the layout of the tree being saved, whatever was set on them before.
        record.tree->storageType = kStorageBinary;
        WriteU32(stream, record.tree->TreeSizeField());
        record.tree->SaveBinary(stream);
        break;
      default:
        WriteU32(stream, 0);
        break;
    }
  }
}

void RecordDB::SaveXml(pugi::xml_node& element) {
  for (auto& [key, record] : records_) {
    pugi::xml_node node = element.append_child("record");
    node.append_attribute("id") = key.CStr();
    node.append_attribute("type") = static_cast<unsigned int>(record.type);
    switch (record.type) {
      case kBool:
      case kInt32:
        // Bools share this case because their scalar is a 32-bit 1 or 0; the "1" or "0" written is
        // what XmlBool understands.
        node.append_attribute("value") = std::to_string(record.AsInt32()).c_str();
        break;
      case kInt64:
        node.append_attribute("value") = std::to_string(record.AsInt64()).c_str();
        break;
      case kFloat:
        node.append_attribute("value") = FormatG(record.AsFloat()).c_str();
        break;
      case kDouble:
        node.append_attribute("value") = FormatG(record.AsDouble()).c_str();
        break;
      case kString:
        node.append_attribute("value") = record.text.c_str();
        break;
      case kBinary: {
        std::vector<std::uint8_t> text;
        kiv::Base64Encode(record.bytes.size, record.bytes.data, text);
        // The copy into a std::string supplies the terminating zero that set() needs. Empty data
        // writes no text, which LoadXml reads back as an empty record.
        if (!text.empty()) node.text().set(std::string(text.begin(), text.end()).c_str());
        break;
      }
      case kTree:
        record.tree->storageType = kStorageXml;
        record.tree->SaveXml(node);
        break;
      default:
        // A type without a value keeps its id and type code, so the record is still there after a
        // load.
        node.append_attribute("value") = "";
        break;
    }
  }
}

// --- File storage ------------------------------------------------------------------------------

bool RecordFileStorage::Save(RecordDB& tree) {
  const kiv::String path = tree.GetFullPath();
  if (!stream_.OpenFile(path, kiv::kWriteMode)) {
    KIV_LOG(kiv::kLogError, "Cannot open record for saving - '%s'", path.CStr());
    return false;
  }
  tree.Save(stream_);
  // The tree's save closes what it opened; the commit happens at the stream's last close.
  if (stream_.IsOpen()) stream_.Close();
  // RecordDB::Save returns nothing, so success is judged by whether the stream committed the file.
  return stream_.Committed();
}

bool RecordFileStorage::Load(RecordDB& tree) {
  const kiv::String path = tree.GetFullPath();
  // When the file cannot be opened the tree keeps its present records, since only RecordDB::Load
  // clears them.
  if (!stream_.OpenFile(path, kiv::kReadMode)) return false;
  const bool loaded = tree.Load(stream_);
  stream_.Close();
  return loaded;
}

// Deletes only the file; the records in memory stay, and a later save writes the file again.
bool RecordFileStorage::Remove(RecordDB& tree) { return kiv::stream::RemoveFile(tree.GetFullPath()); }

bool RecordFileStorage::Exists(RecordDB& tree) {
  // The file an open would find: the stream layer lower-cases the file-name part of the path.
  return kiv::stream::IsFile(kiv::stream::NormalizePath(tree.GetFullPath()));
}
