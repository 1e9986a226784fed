/*
 * Converts between three forms of a graph: the XML drawing, a flat list of binary records, and the
 * LevelSequenceGraph in memory. The XML visitors append records to output_, each a 32-bit code
 * followed by its strings. ParseStream reads such records back and calls the matching Add method
 * for each. Writer and reader must agree on the codes and on the field order, because a record
 * carries no total length.
 */
#include "LevelSequences/LevelSequenceGraphParser.h"

#include <cstring>
#include <string>
#include <vector>

#include "LevelSequences/LevelSequenceGraph.h"
#include "core/Log.h"
#include "stream/StreamManager.h"
#include "utils/LevelSequence.h"
#include "utils/LevelSequenceLabel.h"

namespace {

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void WriteU32(kiv::IWritableStream& out, std::uint32_t value) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
  out.Write(b, 4);
}

bool Is(const char* text, const char* expected) { return std::strcmp(text, expected) == 0; }

bool HasColon(const char* text) { return std::strchr(text, ':') != nullptr; }

std::string WithoutBlanks(std::string text) {
  utils::RemoveSpaces(text);
  return text;
}

// The record reader: every count is checked against the bytes left before it is used.
class RecordReader {
 public:
  explicit RecordReader(kiv::IStream& stream) : stream_(stream), size_(stream.GetSize()) {}

  // Gives 0 rather than wrapping round when the position is past the end.
  std::uint32_t Left() {
    const std::uint32_t at = stream_.Tell();
    return size_ > at ? size_ - at : 0;
  }
  bool AtEnd() { return Left() == 0; }
  std::uint32_t Position() { return stream_.Tell(); }

  bool U32(std::uint32_t& value) { return Left() >= 4 && stream_.ReadU32(&value) == 4; }
  bool I32(std::int32_t& value) {
    std::uint32_t v = 0;
    if (!U32(v)) return false;
    value = static_cast<std::int32_t>(v);
    return true;
  }
  // Reads a string with a 16-bit length in front. On failure the output is left untouched.
  bool Text(std::string& out) {
    if (Left() < 2) return false;
    const std::uint32_t at = stream_.Tell();
    std::uint16_t count = 0;
    if (stream_.ReadU16(&count) != 2 || count > Left()) return false;
    // The length was read only to check it against the bytes left. ReadStdString reads it again,
    // so the stream goes back to where the string starts.
    stream_.Seek(at);
    out = kiv::ReadStdString(stream_);
    return true;
  }
  bool Name(kiv::String& out) {
    std::string text;
    if (!Text(text)) return false;
    out = kiv::String(std::string_view(text));
    return true;
  }
  kiv::IStream& Stream() { return stream_; }

 private:
  kiv::IStream& stream_;
  std::uint32_t size_;
};

}  // namespace

// The visitors write to output_ without opening it, so it has to be open before the first element
// arrives.
LevelSequenceGraphParser::LevelSequenceGraphParser() { output_.Open(); }

LevelSequenceGraphParser::~LevelSequenceGraphParser() = default;

bool LevelSequenceGraphParser::for_each(pugi::xml_node& node) {
  // The walker also visits text, comments and declarations.
  if (node.type() != pugi::node_element) return continue_;
  return VisitElement(node);
}

bool LevelSequenceGraphParser::VisitElement(const pugi::xml_node& element) {
  if (Is(element.name(), "node")) {
    VisitNode(element);
  } else if (Is(element.name(), "edge")) {
    VisitEdge(element);
  }
  // pugixml ends the whole traversal when a visitor returns false, so elements that are skipped
  // must still return continue_.
  return continue_;
}

// The shape decides the record: an ellipse with a label is an entry, a diamond a junction, an
// octagon a call, and any other node with a label is content. An ellipse without a label, and with
// no other shape, writes nothing.
void LevelSequenceGraphParser::VisitNode(const pugi::xml_node& element) {
  const char* rawId = element.attribute("id").value();
  std::string label;
  bool ellipse = false, diamond = false, octagon = false;
  for (pugi::xml_node data = element.child("data"); data; data = data.next_sibling("data")) {
    const char* key = data.attribute("key").value();
    if (Is(key, "d5")) {
      label = data.first_child().value();
    } else if (Is(key, "d6")) {
      // pugixml answers a missing child or attribute with an empty handle whose value is "", so
      // this chain needs no null checks.
      const char* shape = data.child("y:ShapeNode").child("y:Shape").attribute("type").value();
      ellipse = ellipse || Is(shape, "ellipse");
      diamond = diamond || Is(shape, "diamond");
      octagon = octagon || Is(shape, "octagon");
    }
  }
  // Nodes nested in a group carry ids such as "n0::n1"; neither they nor the group reach the file.
  if (HasColon(rawId) || Is(element.attribute("yfiles.foldertype").value(), "group")) return;
  // VisitEdge puts the same prefix on both ends of an edge; without it the ends would not match
  // the node ids.
  const std::string id = std::string(idPrefix_.View()) + rawId;
  if (ellipse && !label.empty()) {
    WriteU32(output_, kEntryNode);
    kiv::WriteStdString(output_, id);
    // Blanks are removed from both entry and call labels, because a call finds its entry by
    // comparing the two exactly.
    kiv::WriteStdString(output_, WithoutBlanks(label));
  } else if (diamond) {
    WriteU32(output_, kJunctionNode);
    kiv::WriteStdString(output_, id);
  } else if (octagon) {
    WriteU32(output_, kCallNode);
    kiv::WriteStdString(output_, id);
    kiv::WriteStdString(output_, WithoutBlanks(label));
  } else if (!label.empty()) {
    const kiv::String text{std::string_view(label)};
    // The check comes before anything is written, so a rejected label leaves no half record
    // behind.
    if (!IsValidSequenceLabel(text)) return;
    const std::unique_ptr<LevelSequence> sequence = ParseSequenceLabel(text);
    WriteU32(output_, kContentNode);
    kiv::WriteStdString(output_, id);
    sequence->Write(output_);
  }
}

// The arrow heads at either end decide the kind of edge; an edge with neither of the two marked
// kinds is plain. All three records end with the source and target written at the bottom.
void LevelSequenceGraphParser::VisitEdge(const pugi::xml_node& element) {
  const char* rawId = element.attribute("id").value();
  const char* rawSource = element.attribute("source").value();
  const char* rawTarget = element.attribute("target").value();
  std::string label;
  bool conditional = false, labelled = false;
  for (pugi::xml_node data = element.child("data"); data; data = data.next_sibling("data")) {
    if (!Is(data.attribute("key").value(), "d10")) continue;
    const pugi::xml_node line = data.child("y:PolyLineEdge");
    label = line.child("y:EdgeLabel").first_child().value();
    const pugi::xml_node arrows = line.child("y:Arrows");
    const char* from = arrows.attribute("source").value();
    const char* to = arrows.attribute("target").value();
    auto either = [&](const char* kind) { return Is(from, kind) || Is(to, kind); };
    // The label has been taken by now, but this line leaves the edge's kind unchanged.
    if (either("crows_foot_optional")) continue;
    if (either("crows_foot_one_mandatory")) {
      conditional = true;
    } else if (either("concave")) {
      labelled = true;
    }
  }
  // Nodes with such ids are not written, so an edge to one would have an end that names nothing.
  if (HasColon(rawSource) || HasColon(rawTarget)) return;
  const std::string prefix(idPrefix_.View());
  const std::string id = prefix + rawId, source = prefix + rawSource, target = prefix + rawTarget;
  // Conditional is tested first, so it wins if both flags were set by different data elements.
  if (conditional) {
    const std::vector<std::string> items = utils::ParseBracedParams(label);
    WriteU32(output_, kConditionalEdge);
    kiv::WriteStdString(output_, id);
    // The reader takes exactly this many strings before the source and target, so the count must
    // match what follows.
    WriteU32(output_, static_cast<std::uint32_t>(items.size()));
    for (const std::string& item : items) kiv::WriteStdString(output_, item);
  } else if (labelled) {
    WriteU32(output_, kLabelledEdge);
    kiv::WriteStdString(output_, id);
    kiv::WriteStdString(output_, label);
  } else {
    WriteU32(output_, kPlainEdge);
    kiv::WriteStdString(output_, id);
  }
  kiv::WriteStdString(output_, source);
  kiv::WriteStdString(output_, target);
}

LevelSequenceGraphParserGame::LevelSequenceGraphParserGame() = default;

LevelSequenceGraphParserGame::~LevelSequenceGraphParserGame() = default;

std::unique_ptr<LevelSequenceGraph> LevelSequenceGraphParserGame::Parse(const kiv::String& fileName) {
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(fileName);
  if (!stream || !stream->Open()) return nullptr;
  std::unique_ptr<LevelSequenceGraph> graph = ParseStream(*stream, fileName);
  stream->Close();
  return graph;
}

// The first fault ends the loop and the whole graph is dropped, so a caller gets either every
// record up to the end of the stream or null. An empty stream gives an empty graph.
std::unique_ptr<LevelSequenceGraph> LevelSequenceGraphParserGame::ParseStream(kiv::IStream& stream,
                                                                              const kiv::String& name) {
  labelParser_ = std::make_unique<LevelSequenceParserGame>();
  auto graph = std::make_unique<LevelSequenceGraph>(name);
  RecordReader in(stream);
  const char* fault = nullptr;
  std::uint32_t recordAt = 0;
  while (!fault && !in.AtEnd()) {
    // Taken before the code is read, so the error line points at the start of the damaged record.
    recordAt = in.Position();
    std::uint32_t code = 0;
    kiv::String id, a, b, c;
    if (!in.U32(code)) {
      fault = "a record code cut short";
      break;
    }
    switch (code) {
      case kEntryNode:
        if (!in.Name(id) || !in.Name(a)) fault = "an entry node cut short";
        if (!fault) graph->AddEntryNode(id, a);
        break;
      case kJunctionNode:
        if (!in.Name(id)) fault = "a junction node cut short";
        if (!fault) graph->AddJunctionNode(id);
        break;
      case kContentNode: {
        if (!in.Name(id)) {
          fault = "a content node cut short";
          break;
        }
        bool damaged = false;
        std::unique_ptr<LevelSequence> sequence = LevelSequence::Read(in.Stream(), &damaged);
        if (!sequence || damaged) {
          fault = "a damaged sequence";
          break;
        }
        graph->AddContentNode(id, std::move(sequence));
        break;
      }
      case kCallNode:
        if (!in.Name(id) || !in.Name(a)) fault = "a call node cut short";
        if (!fault) graph->AddCallNode(id, a);
        break;
      case kConditionalEdge: {
        std::int32_t n = 0;
        if (!in.Name(id) || !in.I32(n)) {
          fault = "a conditional edge cut short";
          break;
        }
        // Leaves the switch without adding an edge; the next record is read from right after the
        // count.
        if (n < 0) break;  // a negative count ends the record
        // Each item takes at least the 2 bytes of its length, so 10 items need 20 bytes left. An
        // impossible count is refused before any item is read.
        if (static_cast<std::uint64_t>(n) * 2 > in.Left()) {
          fault = "a condition item count beyond the end";
          break;
        }
        std::vector<std::string> items;
        for (std::int32_t i = 0; i < n && !fault; ++i) {
          std::string item;
          if (!in.Text(item)) fault = "a condition item cut short";
          items.push_back(std::move(item));
        }
        if (!fault && (!in.Name(a) || !in.Name(b))) fault = "a conditional edge cut short";
        if (!fault) graph->AddConditionalEdge(id, std::move(items), a, b, *labelParser_);
        break;
      }
      case kLabelledEdge:
        // The label comes before the source and target, in the order VisitEdge writes them.
        if (!in.Name(id) || !in.Name(c) || !in.Name(a) || !in.Name(b)) fault = "a labelled edge cut short";
        if (!fault) graph->AddLabelledEdge(id, c, a, b, *labelParser_);
        break;
      case kPlainEdge:
        if (!in.Name(id) || !in.Name(a) || !in.Name(b)) fault = "a plain edge cut short";
        if (!fault) graph->AddPlainEdge(id, a, b);
        break;
      default:
        // Nothing more is skipped, so the next four bytes are taken as a new code.
        break;  // an unknown code is only its four bytes
    }
  }
  // The parser is lent to the edge conditions by reference during the load only, so a condition
  // must not keep it.
  labelParser_.reset();
  if (fault) {
    KIV_LOG(kiv::kLogError,
            "[LevelSequenceGraphParserGame] '%s' is damaged (%s, record at byte %u); the graph is not loaded.",
            name.CStr(), fault, recordAt);
    return nullptr;
  }
  return graph;
}
