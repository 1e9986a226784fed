#include "testkit/SceneWriter.h"

#include <cstring>

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

// Whether a path text names anything: it has a byte that is not a separator.
bool HasName(const std::string& text) { return text.find_first_not_of("/\\") != std::string::npos; }

}  // namespace

SceneWriter& SceneWriter::Header(std::uint32_t count, bool named, bool wide) {
  const std::uint8_t names = named ? 0x40 : 0;
  if (count <= 63 && !wide) {
    bytes.push_back(static_cast<char>(names | count));
  } else {
    bytes.push_back(static_cast<char>(0x80 | names));
    Put16(bytes, count);
  }
  return *this;
}

SceneWriter& SceneWriter::HeaderByte(std::uint8_t header) {
  bytes.push_back(static_cast<char>(header));
  return *this;
}

SceneWriter& SceneWriter::Name(const std::string& valueName) {
  PutText(bytes, valueName);
  return *this;
}

SceneWriter& SceneWriter::Number(std::uint32_t storage, double value) {
  switch (storage) {
    case kStorageInt8: bytes.push_back(static_cast<char>(static_cast<std::int8_t>(value))); break;
    case kStorageInt16: Put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); break;
    case kStorageInt32: Put32(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(value))); break;
    case kStorageFloat: PutFloat(bytes, static_cast<float>(value)); break;
    case kStorageDouble: {
      std::uint64_t bits;
      std::memcpy(&bits, &value, 8);
      Put32(bytes, static_cast<std::uint32_t>(bits));
      Put32(bytes, static_cast<std::uint32_t>(bits >> 32));
      break;
    }
    default: break;
  }
  return *this;
}

SceneWriter& SceneWriter::Enum(std::uint32_t number, const std::string& name) {
  Put32(bytes, number);
  PutText(bytes, name);
  return *this;
}

SceneWriter& SceneWriter::Path(const std::string& text) {
  PutText(bytes, text);
  return *this;
}

SceneWriter& SceneWriter::Text(const std::string& text) {
  PutText(bytes, text);
  return *this;
}

SceneWriter& SceneWriter::Texts(const std::string& a, const std::string& b, const std::string& c) {
  PutText(bytes, a);
  PutText(bytes, b);
  PutText(bytes, c);
  return *this;
}

SceneWriter& SceneWriter::Floats(const std::vector<float>& values) {
  bytes.push_back(static_cast<char>(values.size()));
  PutFloats(bytes, values.data(), static_cast<int>(values.size()));
  return *this;
}

SceneWriter& SceneWriter::PathNumber(const std::string& text, std::uint32_t number) {
  PutText(bytes, text);
  Put32(bytes, number);
  return *this;
}

SceneWriter& SceneWriter::NoEntity() {
  bytes.push_back(0);
  return *this;
}

SceneWriter& SceneWriter::OtherNode(char type) {
  bytes.push_back(1);
  bytes.push_back(type);
  return *this;
}

SceneWriter& SceneWriter::Embedded(const std::string& templateName, const std::string& body, bool childrenBlock) {
  bytes.push_back(1);
  bytes.push_back('e');
  PutText(bytes, templateName);
  Put32(bytes, static_cast<std::uint32_t>(body.size()));
  bytes += body;
  if (childrenBlock) Put16(bytes, 0);
  return *this;
}

SceneWriter& SceneWriter::Raw(const std::string& raw) {
  bytes += raw;
  return *this;
}

std::string WriteEntityBody(const SceneBody& body) {
  std::string out;
  PutText(out, body.name);
  PutFloats(out, body.position, 3);
  PutFloats(out, body.rotation, 4);
  PutFloats(out, body.scale, 3);
  PutText(out, body.animation);
  if (!body.animation.empty()) {
    Put32(out, body.startFrame);
    Put32(out, body.endFrame);
    out.push_back(static_cast<char>(body.loop));
  }
  PutText(out, body.attachPath);
  if (HasName(body.attachPath)) {
    PutText(out, body.nodeName);
    Put32(out, body.attachFlags);
  }
  for (const std::optional<std::string>& block : body.params) {
    out.push_back(block ? 1 : 0);
    if (block) out += *block;
  }
  return out;
}

}  // namespace testkit
