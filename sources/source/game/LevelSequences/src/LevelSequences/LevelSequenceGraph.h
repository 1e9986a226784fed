#pragma once
// Level-sequence graphs: directed graphs of entry, junction, content and call nodes joined by
// labelled, conditional and plain edges, loaded from ".bgraphml" files. Walking a graph stands on
// a content node while its sequence tree yields chunk names, then follows an edge: labelled edges
// first, then conditional edges whose condition holds (in a shuffled order), then a draw without
// repetition among the plain edges. Call nodes enter the sub-graph of another entry and return
// when its path ends; a path that ends outside any call restarts at the start entry.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "utils/LevelSequence.h"

// The label parser handed to edge conditions while a graph is built.
class LevelSequenceParser {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceParser, "LevelSequenceParser")

 public:
  virtual ~LevelSequenceParser() = default;
};

// The game's label parser: stateless, it lives for one load.
class LevelSequenceParserGame : public LevelSequenceParser {
  DECLARE_TYPE_IDENTITY(LevelSequenceParserGame, "LevelSequenceParserGame", LevelSequenceParser)
};

// The condition object of a conditional or labelled edge (owned by the graph).
class EdgeMgr {
  DECLARE_ROOT_TYPE_IDENTITY(EdgeMgr, "EdgeMgr")

 public:
  virtual ~EdgeMgr() = default;
  virtual void SetUp(const kiv::String& label, LevelSequenceParser& parser) = 0;
  virtual bool Evaluate() = 0;
  virtual void Reset() = 0;
  // Called when the walk follows the edge.
  virtual void Taken() = 0;
  virtual const kiv::String& GetLabel() const = 0;
};

// A named condition: "Probability", "IsCharacter", "IsNotCharacter", "IsCharacterOfType" or
// "IsCharacterNotOfType", with its argument.
class EdgeConditionMgr : public EdgeMgr {
  DECLARE_TYPE_IDENTITY(EdgeConditionMgr, "EdgeConditionMgr", EdgeMgr)

 public:
  explicit EdgeConditionMgr(std::vector<std::string> items) : items_(std::move(items)) {}
  void SetUp(const kiv::String&, LevelSequenceParser&) override {}
  bool Evaluate() override { return EvaluateNamed(items_); }
  void Reset() override {}
  void Taken() override {}
  const kiv::String& GetLabel() const override { return label_; }
  const std::vector<std::string>& Items() const { return items_; }

  // The condition of the items (name, then arguments). Names are compared exactly; unknown names
  // never hold. The current character comes from CharactersManager (none: id -1, no character).
  static bool EvaluateNamed(const std::vector<std::string>& items);

 private:
  kiv::String label_;
  std::vector<std::string> items_;
};

// The condition of a labelled edge: it holds the edge's label and never holds.
class LabeledEdgeMgr : public EdgeMgr {
  DECLARE_TYPE_IDENTITY(LabeledEdgeMgr, "LabeledEdgeMgr", EdgeMgr)

 public:
  void SetUp(const kiv::String& label, LevelSequenceParser&) override { edgeLabel_ = label; }
  bool Evaluate() override { return false; }
  void Reset() override {}
  void Taken() override {}
  // The label query answers the empty text; the held label is EdgeLabel.
  const kiv::String& GetLabel() const override;
  const kiv::String& EdgeLabel() const { return edgeLabel_; }

 private:
  kiv::String edgeLabel_;
};

class LevelSequenceEdge {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceEdge, "LevelSequenceEdge")

 public:
  virtual ~LevelSequenceEdge() = default;
  kiv::String source;
  kiv::String target;
  kiv::String label;
  EdgeMgr* condition = nullptr;  // owned by the graph; null for plain edges
};

class LevelSequenceNode {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceNode, "LevelSequenceNode")

 public:
  enum Kind : std::uint8_t { kContent = 0, kJunction = 1, kCall = 3 };
  virtual ~LevelSequenceNode() = default;

  std::uint8_t kind = kJunction;
  kiv::String id;
  std::vector<LevelSequenceEdge*> plainEdges;  // file order
  std::vector<LevelSequenceEdge*> drawPool;    // plain edges not drawn since the last refill
  std::vector<LevelSequenceEdge*> conditionalEdges;
  std::vector<LevelSequenceEdge*> labelledEdges;
  std::unique_ptr<LevelSequence> sequence;  // content nodes
  kiv::String calledLabel;                  // call nodes
};

class LevelSequenceGraph {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceGraph, "LevelSequenceGraph")

 public:
  explicit LevelSequenceGraph(const kiv::String& name) : name_(name) {}
  LevelSequenceGraph(const LevelSequenceGraph&) = delete;
  LevelSequenceGraph& operator=(const LevelSequenceGraph&) = delete;
  virtual ~LevelSequenceGraph();

  // Construction, one call per record of the file. A node filed under an id that is already used
  // replaces the first; an edge whose source names no node joins the edge list only.
  void AddEntryNode(const kiv::String& id, const kiv::String& label);
  void AddJunctionNode(const kiv::String& id);
  void AddContentNode(const kiv::String& id, std::unique_ptr<LevelSequence> sequence);
  void AddCallNode(const kiv::String& id, const kiv::String& label);
  void AddConditionalEdge(const kiv::String& id, std::vector<std::string> items, const kiv::String& source,
                          const kiv::String& target, LevelSequenceParser& parser);
  void AddLabelledEdge(const kiv::String& id, const kiv::String& label, const kiv::String& source,
                       const kiv::String& target, LevelSequenceParser& parser);
  void AddPlainEdge(const kiv::String& id, const kiv::String& source, const kiv::String& target);

  // The walk. Start: remembers the start entry and walks from its node to the first content node
  // that yields a name (a label that names no entry leaves no current sequence). Settle: when the current sequence
  // yields no more names, resets it and walks on. A walk that takes more than 4 x (nodes + edges) edge choices without
  // a name (a cycle of junctions) stops with an error line and leaves no current sequence.
  void Start(const kiv::String& label);
  void Settle();
  // Refills every draw pool, resets every sequence tree (drawing its random choices) and every
  // condition, and empties the call stack; the current node and sequence stay.
  void Reset();

  // The generator that orders conditional edges (held by the graph manager; without one they are
  // tried in file order).
  void SetShuffleGenerator(std::mt19937* generator) { shuffle_ = generator; }

  const kiv::String& GetName() const { return name_; }
  LevelSequenceNode* FindNode(const kiv::String& id) const;
  std::size_t NodeCount() const { return nodes_.size(); }
  const std::vector<std::unique_ptr<LevelSequenceEdge>>& Edges() const { return edges_; }
  std::size_t ConditionCount() const { return conditions_.size(); }
  // The node id of an entry label; null when the label names no entry.
  const kiv::String* FindEntry(const kiv::String& label) const;
  // Entry labels and their node ids.
  const std::map<kiv::String, kiv::String>& Entries() const { return entries_; }
  const kiv::String& GetStartLabel() const { return startLabel_; }
  LevelSequenceNode* GetCurrentNode() const { return currentNode_; }
  LevelSequence* GetCurrentSequence() const { return currentSequence_; }
  std::size_t GetCallDepth() const { return callStack_.size(); }

 private:
  LevelSequenceNode* FileNode(const kiv::String& id, std::uint8_t kind);
  LevelSequenceEdge* AppendEdge(const kiv::String& source, const kiv::String& target);
  LevelSequenceNode* EntryNode(const kiv::String& label) const;
  LevelSequenceEdge* ChooseEdge(LevelSequenceNode& node);
  // Walks on from node (or, when settle is set, first checks the current sequence).
  void Walk(LevelSequenceNode* node, bool settle);

  kiv::String name_;
  std::map<kiv::String, std::unique_ptr<LevelSequenceNode>> nodes_;
  std::vector<std::unique_ptr<LevelSequenceEdge>> edges_;
  std::map<kiv::String, kiv::String> entries_;
  std::vector<std::unique_ptr<EdgeMgr>> conditions_;
  kiv::String startLabel_;
  LevelSequence* currentSequence_ = nullptr;
  LevelSequenceNode* currentNode_ = nullptr;
  std::vector<LevelSequenceNode*> callStack_;
  std::mt19937* shuffle_ = nullptr;
};
