/*
 * Builds the bytes of scene records, template libraries and movie bodies by appending to strings,
 * with builder methods that return the builder so calls chain. Work goes from the inside out: a
 * parameter block goes into a SceneBody, WriteEntityBody turns that into bytes, and
 * WriteEntityRecord wraps them with a size and a children block for SceneChildren, SceneFolder and
 * SceneWriter::Embedded. The node builders keep finished nodes in one string and their counts
 * beside it. The counts go in front only when Block, Record, Bytes or Body assembles the result,
 * so nodes can be added freely until then.
 */
#include "testkit/SceneWriter.h"

#include <cstring>

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

// Whether a path text names anything: it has a byte that is not a separator.
bool HasName(const std::string& text) { return text.find_first_not_of("/\\") != std::string::npos; }

}  // namespace

// Two named values give the single byte 0x42 (0x40 | 2). A count of 64 no longer fits in six bits,
// so it gives 0x80 and then 64 in 16 bits, or 0xC0 first when named. The caller must then append
// exactly as many values, since nothing here checks the count against them.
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

SceneWriter& SceneWriter::Name(const std::string& valueName) {
  PutText(bytes, valueName);
  return *this;
}

// The caller passes a double for every width, and the cast drops any fraction: 2.7 stored as an
// integer becomes 2. The value must fit the chosen integer type, because converting an
// out-of-range double is undefined in C++.
SceneWriter& SceneWriter::Number(std::uint32_t storage, double value) {
  switch (storage) {
    case kStorageInt8:
      bytes.push_back(static_cast<char>(static_cast<std::int8_t>(value)));
      break;
    case kStorageInt16:
      // The signed cast comes first so that negative values keep their two's complement bits: -1
      // becomes 0xFFFF. A direct cast from a negative double to an unsigned type would be
      // undefined.
      Put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
      break;
    case kStorageInt32:
      Put32(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
      break;
    case kStorageFloat:
      PutFloat(bytes, static_cast<float>(value));
      break;
    case kStorageDouble: {
      std::uint64_t bits;
      // Copies the bit pattern without breaking aliasing rules. The low half is written first, so
      // 1.0 (0x3FF0000000000000) gives the words 0 and 0x3FF00000.
      std::memcpy(&bits, &value, 8);
      Put32(bytes, static_cast<std::uint32_t>(bits));
      Put32(bytes, static_cast<std::uint32_t>(bits >> 32));
      break;
    }
    default:
      break;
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
  // The count takes one byte, so it matches the data only for lists of up to 255 floats.
  bytes.push_back(static_cast<char>(values.size()));
  PutFloats(bytes, values.data(), static_cast<int>(values.size()));
  return *this;
}

SceneWriter& SceneWriter::PathNumber(const std::string& text, std::uint32_t number) {
  PutText(bytes, text);
  Put32(bytes, number);
  return *this;
}

// The leading byte tells whether an entity is present: 0 ends the value here, while OtherNode and
// Embedded write 1 and go on with a type byte.
SceneWriter& SceneWriter::NoEntity() {
  bytes.push_back(0);
  return *this;
}

SceneWriter& SceneWriter::OtherNode(char type) {
  bytes.push_back(1);
  bytes.push_back(type);
  return *this;
}

// After the presence byte and type byte this is the same record that folders and children blocks
// hold, so a change to WriteEntityRecord reaches all three.
SceneWriter& SceneWriter::Embedded(const std::string& templateName, const std::string& body,
                                   const SceneChildren& children) {
  bytes.push_back(1);
  bytes.push_back('e');
  bytes += WriteEntityRecord(templateName, body, children);
  return *this;
}

SceneWriter& SceneWriter::Raw(const std::string& raw) {
  bytes += raw;
  return *this;
}

// The fields have no tags, so their order is the format. Optional parts depend on the text written
// just before them, which lets a reader decide from that text whether they follow.
std::string WriteEntityBody(const SceneBody& body) {
  std::string out;
  PutText(out, body.name);
  PutFloats(out, body.position, 3);
  PutFloats(out, body.rotation, 4);
  PutFloats(out, body.scale, 3);
  PutText(out, body.animation);
  // With an empty animation name the frames and the loop byte are left out, even if the caller has
  // set them.
  if (!body.animation.empty()) {
    Put32(out, body.startFrame);
    Put32(out, body.endFrame);
    out.push_back(static_cast<char>(body.loop));
  }
  PutText(out, body.attachPath);
  // This test differs from the animation's: a path of only separators, such as "/", is written as
  // text but counts as naming nothing, so no node name or flags follow it.
  if (HasName(body.attachPath)) {
    PutText(out, body.nodeName);
    Put32(out, body.attachFlags);
  }
  // Each entry starts with a presence byte, so {block, nullopt} gives 1, the block's bytes, then
  // 0. No entry count is written, so params needs one entry for each parameter of the template or
  // the bytes after it are misread.
  for (const std::optional<std::string>& block : body.params) {
    out.push_back(block ? 1 : 0);
    if (block) out += *block;
  }
  return out;
}

// Passes an empty children block rather than none, so the record still ends with a 16-bit zero
// count.
SceneChildren& SceneChildren::AddEntity(const std::string& templateName, const std::string& body) {
  return AddEntity(templateName, body, SceneChildren());
}

// The child's bytes are copied in at once, so later changes to children do not reach this block.
// Only the direct child is counted here; its own children are counted in its own block.
SceneChildren& SceneChildren::AddEntity(const std::string& templateName, const std::string& body,
                                        const SceneChildren& children) {
  nodes_.push_back('e');
  nodes_ += WriteEntityRecord(templateName, body, children);
  ++count_;
  return *this;
}

// Writes the bare type byte with no payload, yet counts it as one child.
SceneChildren& SceneChildren::AddOther(char type) {
  nodes_.push_back(type);
  ++count_;
  return *this;
}

SceneChildren& SceneChildren::Announce(std::uint16_t count) {
  announced_ = count;
  return *this;
}

// An announced count wins over the real one: after Announce(5) and two added children the block
// says 5 and holds two nodes. The builder is left unchanged, so it can be extended and written
// again.
std::string SceneChildren::Block() const {
  std::string out;
  Put16(out, announced_ ? *announced_ : count_);
  return out + nodes_;
}

std::string WriteEntityRecord(const std::string& templateName, const std::string& body, const SceneChildren& children) {
  std::string out;
  PutText(out, templateName);
  // The size covers the body alone. A 60-byte body writes 60 however many children follow, and the
  // children block begins right after those 60 bytes.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  return out + children.Block();
}

SceneFolder& SceneFolder::AddEntity(const std::string& templateName, const std::string& body,
                                    const SceneChildren& children) {
  nodes_.push_back('e');
  nodes_ += WriteEntityRecord(templateName, body, children);
  // The slots of counts_ are folders, entities, groups, movies and tables, in the same order as
  // the arguments of Announce; Record writes them by index, so the order must not change.
  ++counts_[1];
  return *this;
}

// Takes the folder's bytes as they are now, so fill the sub-folder before adding it. Nodes added
// to it later do not appear here.
SceneFolder& SceneFolder::AddFolder(const SceneFolder& folder) {
  nodes_.push_back('f');
  nodes_ += folder.Record();
  ++counts_[0];
  return *this;
}

SceneFolder& SceneFolder::AddGroup(const std::string& name, const std::vector<std::string>& memberPaths) {
  nodes_.push_back('g');
  PutText(nodes_, name);
  // Member and table counts are 32 bits wide, unlike the 16-bit node counts in the folder record.
  Put32(nodes_, static_cast<std::uint32_t>(memberPaths.size()));
  for (const std::string& path : memberPaths) PutText(nodes_, path);
  ++counts_[2];
  return *this;
}

SceneFolder& SceneFolder::AddTable(const std::string& name, const std::vector<std::string>& rows,
                                   const std::vector<std::string>& columns, const std::vector<std::uint32_t>& cells) {
  nodes_.push_back('u');
  PutText(nodes_, name);
  Put32(nodes_, static_cast<std::uint32_t>(rows.size()));
  for (const std::string& path : rows) PutText(nodes_, path);
  Put32(nodes_, static_cast<std::uint32_t>(columns.size()));
  for (const std::string& path : columns) PutText(nodes_, path);
  // The cells carry no count of their own; their number follows from the rows and columns. Two
  // rows and three columns need exactly six cells, row by row.
  for (std::uint32_t cell : cells) Put32(nodes_, cell);
  ++counts_[4];
  return *this;
}

// The payload is appended unchecked, so it must already have the form that belongs to its type
// byte. The switch only picks the count that the node raises.
SceneFolder& SceneFolder::AddNode(char type, const std::string& payload) {
  nodes_.push_back(type);
  nodes_ += payload;
  switch (type) {
    case 'f':
      ++counts_[0];
      break;
    case 'e':
      ++counts_[1];
      break;
    case 'g':
      ++counts_[2];
      break;
    case 'm':
      ++counts_[3];
      break;
    case 'u':
      ++counts_[4];
      break;
    default:
      ++counts_[1];
      break;  // a stray byte takes the place of one announced node
  }
  return *this;
}

SceneFolder& SceneFolder::Announce(std::uint16_t folders, std::uint16_t entities, std::uint16_t groups,
                                   std::uint16_t movies, std::uint16_t tables) {
  announced_ = std::array<std::uint16_t, 5>{folders, entities, groups, movies, tables};
  return *this;
}

std::string SceneFolder::Record() const {
  std::string out;
  PutText(out, name_);
  // Either all five counts are the announced ones or all are the real ones; they are never mixed.
  // The nodes after them keep the order in which they were added, so the type byte, not the
  // position, tells their kind.
  for (int i = 0; i < 5; ++i)
    Put16(out, announced_ ? (*announced_)[static_cast<std::size_t>(i)] : counts_[static_cast<std::size_t>(i)]);
  Put16(out, 0);  // the sixth count, not used
  return out + nodes_;
}

std::string WriteSceneFile(const std::string& sceneName, const SceneFolder& root) {
  std::string out;
  Put32(out, 0);
  PutText(out, sceneName);
  out.push_back(0);
  return out + root.Record();
}

// Value types, templates and folders gather in separate strings, so calls for the three may be
// mixed. Within the types the order matters, because templates refer to them by position.
TemplateLibraryWriter& TemplateLibraryWriter::AddValueType(std::uint32_t kind, const std::string& name,
                                                           std::uint32_t storage,
                                                           const std::vector<std::string>& valueNames) {
  Put16(types_, kind);
  PutText(types_, name);
  types_.push_back(static_cast<char>(storage));
  Put16(types_, static_cast<std::uint32_t>(valueNames.size()));
  for (const std::string& valueName : valueNames) PutText(types_, valueName);
  ++typeCount_;
  return *this;
}

TemplateLibraryWriter& TemplateLibraryWriter::AddTemplate(
    const std::string& name, const std::vector<std::pair<std::string, std::uint32_t>>& params, bool flag) {
  PutText(templates_, name);
  templates_.push_back(flag ? 1 : 0);
  Put32(templates_, static_cast<std::uint32_t>(params.size()));
  for (const auto& [paramName, position] : params) {
    PutText(templates_, paramName);
    Put32(templates_, position);
  }
  ++templateCount_;
  return *this;
}

TemplateLibraryWriter& TemplateLibraryWriter::AddFolder(std::uint32_t flags, const std::string& sceneRecord,
                                                        std::optional<std::uint32_t> size) {
  // The size counts the scene record only, not the flags written between the two. A given size
  // replaces it without changing the record.
  Put32(folders_, size ? *size : static_cast<std::uint32_t>(sceneRecord.size()));
  Put32(folders_, flags);
  folders_ += sceneRecord;
  ++folderCount_;
  return *this;
}

std::string TemplateLibraryWriter::Bytes() const {
  std::string out;
  Put32(out, 0);
  Put16(out, typeCount_);
  out += types_;
  Put16(out, templateCount_);
  out += templates_;
  Put16(out, folderCount_);
  return out + folders_;
}

// The head is written at once, but the track count that follows it is left to Body, since tracks
// are still to come.
MovieWriter::MovieWriter(const std::string& name, std::uint32_t frameRate, std::uint32_t startTime,
                         std::uint32_t endTime, bool loop) {
  PutText(head_, name);
  Put32(head_, frameRate);
  Put32(head_, startTime);
  Put32(head_, endTime);
  head_.push_back(loop ? 1 : 0);
}

MovieWriter& MovieWriter::EntityTrack(const std::string& path, char letter) {
  tracks_.push_back(TrackData{letter, true, path, {}});
  return *this;
}

MovieWriter& MovieWriter::ScriptTrack() { return Track('x'); }

MovieWriter& MovieWriter::Track(char letter) {
  tracks_.push_back(TrackData{letter, false, "", {}});
  return *this;
}

MovieWriter& MovieWriter::At(std::uint32_t time) {
  // Without a track to hold the record, one of type 'x' is opened, so At can be the first call.
  if (tracks_.empty()) Track('x');
  tracks_.back().records.push_back(Record{time, {}});
  return *this;
}

// Returns the byte string of one key kind in the newest record, opening a record at time 0, and a
// track if needed, when there is none. The reference points into vectors, so use it before the
// next At or Track call can move them. Set each key kind once per record: a second call appends to
// the same string while the flags still hold one bit for it.
std::string& MovieWriter::Key(int bit) {
  if (tracks_.empty() || tracks_.back().records.empty()) At(0);
  return tracks_.back().records.back().keys[bit];
}

MovieWriter& MovieWriter::TransformKey(int bit, std::uint8_t curve, const float* values, int count) {
  std::string& out = Key(bit);
  out.push_back(static_cast<char>(curve));
  PutFloats(out, values, count);
  return *this;
}

MovieWriter& MovieWriter::Position(std::uint8_t curve, float x, float y, float z) {
  const float v[3] = {x, y, z};
  return TransformKey(0, curve, v, 3);
}

MovieWriter& MovieWriter::Rotation(std::uint8_t curve, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  return TransformKey(1, curve, v, 4);
}

MovieWriter& MovieWriter::Scale(std::uint8_t curve, float x, float y, float z) {
  const float v[3] = {x, y, z};
  return TransformKey(2, curve, v, 3);
}

MovieWriter& MovieWriter::Animation(const std::string& name, std::uint32_t startFrame, std::uint32_t endFrame,
                                    bool loop) {
  std::string& out = Key(3);
  PutText(out, name);
  Put32(out, startFrame);
  Put32(out, endFrame);
  out.push_back(loop ? 1 : 0);
  return *this;
}

MovieWriter& MovieWriter::Script(const std::string& function, const std::string& text) {
  std::string& out = Key(4);
  PutText(out, function);
  PutText(out, text);
  return *this;
}

MovieWriter& MovieWriter::AnnounceTracks(std::uint32_t count) {
  announced_ = count;
  return *this;
}

std::string MovieWriter::Body() const {
  std::string out = head_;
  Put32(out, announced_ ? *announced_ : static_cast<std::uint32_t>(tracks_.size()));
  for (const TrackData& track : tracks_) {
    out.push_back(track.letter);
    if (track.withPath) PutText(out, track.path);
    for (const Record& record : track.records) {
      Put32(out, record.time);
      std::uint32_t flags = 0;
      for (int bit = 0; bit < 5; ++bit) {
        // A key is present when its string has bytes. A record with a position and a script gets
        // flags 1 | 16 = 17, and its keys follow in bit order whatever order they were set in.
        if (!record.keys[bit].empty()) flags |= 1u << bit;
      }
      Put16(out, flags);
      for (const std::string& key : record.keys) out += key;
    }
    // Stands where the next record's time would be and so ends the track. No record may use this
    // value as its time. A track without records is just its letter, its path if it has one, and
    // this word.
    Put32(out, 0x80000000u);
  }
  return out;
}

}  // namespace testkit
