#pragma once
// The two forms of a level-sequence graph.
//
// LevelSequenceGraphParser converts the GraphML of the level designers' graph editor (yFiles
// extension elements) into the binary record stream of a ".bgraphml" file: walked over a whole
// document, its output holds the file's bytes. Node shapes and edge arrow heads carry the meaning:
// an ellipse with a label is an entry, a diamond a junction, an octagon a call of the entry its
// label names, and any other node whose label is a valid sequence label ("[a,b]/2") a content
// node; an edge with a mandatory crow's foot is conditional (its label a function item such as
// "Probability{50}"), one with a concave arrow is labelled, the rest are plain. Nodes inside
// groups, the groups themselves and edges between nested nodes produce nothing.
//
// LevelSequenceGraphParserGame reads ".bgraphml" files into LevelSequenceGraph objects. Records
// (32-bit little-endian code, then fields; strings are a 16-bit count and the bytes):
//   0 entry node: id, label          1 junction node: id           2 content node: id, tree
//   3 call node: id, entry label     4 conditional edge: id, n, n items, source, target
//   5 labelled edge: id, label, source, target                     6 plain edge: id, source, target
// An unknown code is skipped (its four bytes); a negative item count ends its record. Every other
// count is checked against the bytes left: a damaged file gives no graph and an error line.
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "stream/MemoryStream.h"

class LevelSequenceGraph;
class LevelSequenceParserGame;

class LevelSequenceGraphParser : public pugi::xml_tree_walker {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceGraphParser, "LevelSequenceGraphParser")

 public:
  enum RecordCode : std::uint32_t {
    kEntryNode = 0,
    kJunctionNode = 1,
    kContentNode = 2,
    kCallNode = 3,
    kConditionalEdge = 4,
    kLabelledEdge = 5,
    kPlainEdge = 6,
  };

  LevelSequenceGraphParser();
  ~LevelSequenceGraphParser() override;

  bool begin(pugi::xml_node&) override { return true; }
  // Visits every node of the document; only elements are converted.
  bool for_each(pugi::xml_node& node) override;
  bool end(pugi::xml_node&) override { return true; }

  // Appends the records of one element ("node" or "edge"; others write nothing) to the output.
  bool VisitElement(const pugi::xml_node& element);

  // Put in front of every node, edge, source and target id written (empty unless set).
  void SetIdPrefix(const kiv::String& prefix) { idPrefix_ = prefix; }
  // The records written so far.
  kiv::MemoryStream& GetOutput() { return output_; }

 private:
  void VisitNode(const pugi::xml_node& element);
  void VisitEdge(const pugi::xml_node& element);

  kiv::MemoryStream output_;
  kiv::String idPrefix_;
  bool continue_ = true;
};

class LevelSequenceGraphParserGame : public LevelSequenceGraphParser {
  DECLARE_TYPE_IDENTITY(LevelSequenceGraphParserGame, "LevelSequenceGraphParserGame", LevelSequenceGraphParser)

 public:
  LevelSequenceGraphParserGame();
  ~LevelSequenceGraphParserGame() override;

  // Opens the file through the stream registry and reads it into a new graph named after it. Null
  // without a line when the file does not open; null with an error line when it is damaged.
  std::unique_ptr<LevelSequenceGraph> Parse(const kiv::String& fileName);
  // The same over an open stream, read from its position to its end.
  std::unique_ptr<LevelSequenceGraph> ParseStream(kiv::IStream& stream, const kiv::String& name);

 private:
  std::unique_ptr<LevelSequenceParserGame> labelParser_;
};
