/*
 * Builds a graph from nodes and edges, then steps through it until a content node yields a chunk
 * name. The graph owns its nodes, edges and conditions; nodes hold raw edge pointers, while an
 * edge names its ends by id, so a target is looked up only when the edge is followed. A source
 * node must be filed before its edges, or they never join its edge lists. Start and Settle both
 * run Walk, which asks ChooseEdge for each step and leaves its result in the current node, current
 * sequence and call stack.
 */
#include "LevelSequences/LevelSequenceGraph.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Characters/CharactersManager.h"
#include "core/GameRandom.h"
#include "core/Log.h"

namespace {

// The decimal value of a condition argument (0 when it is not a number), saturated to 32 bits.
std::int32_t DecimalValue(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // No digits were read. Text after the digits is ignored, so "12abc" gives 12.
  if (end == text.c_str()) return 0;
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::int32_t CurrentCharacterId() {
  const CharactersManager* characters = CharactersManager::Instance();
  return characters ? characters->GetCurrentCharacterId() : -1;
}

// The mask keeps the draw in 0 to 2147483647, so the remainders taken from it are never negative
// and can serve as an index.
std::int64_t Draw() { return kiv::GameRandom::Instance().Next() & 0x7FFFFFFF; }

}  // namespace

// Only "Probability" uses up a random draw. The character tests need exactly one argument: with
// none or several, the value falls back to 0.
bool EdgeConditionMgr::EvaluateNamed(const std::vector<std::string>& items) {
  if (items.empty()) return false;
  const std::string& name = items[0];
  if (name == "Probability") {
    const std::int32_t value = items.size() >= 2 ? DecimalValue(items[1]) : 0;
    // The remainder is 0 to 99, so 30 holds for 30 of the 100 remainders, 0 or less never holds
    // and 100 or more always does.
    return Draw() % 100 < value;
  }
  const std::int32_t value = items.size() == 2 ? DecimalValue(items[1]) : 0;
  const std::int32_t id = CurrentCharacterId();
  if (name == "IsCharacter") return value <= 8 && value == id;
  if (name == "IsNotCharacter") return value > 8 || value != id;
  // The type is the id modulo 3, so id 7 has type 1. With no character, -1 % 3 stays -1 and
  // matches none of the types 0 to 2.
  if (name == "IsCharacterOfType") return value <= 8 && value == id % 3;
  if (name == "IsCharacterNotOfType") return value > 8 || value != id % 3;
  return false;
}

// The text is static because the caller gets a reference that must outlive the call.
const kiv::String& LabeledEdgeMgr::GetLabel() const {
  static const kiv::String kEmpty;
  return kEmpty;
}

LevelSequenceGraph::~LevelSequenceGraph() = default;

LevelSequenceNode* LevelSequenceGraph::FileNode(const kiv::String& id, std::uint8_t kind) {
  auto node = std::make_unique<LevelSequenceNode>();
  node->kind = kind;
  node->id = id;
  LevelSequenceNode* raw = node.get();
  // A walk never runs while a graph is built, so nothing points at a replaced node.
  nodes_[id] = std::move(node);
  return raw;
}

void LevelSequenceGraph::AddEntryNode(const kiv::String& id, const kiv::String& label) {
  FileNode(id, LevelSequenceNode::kJunction);
  // A label maps to an id, not to a node, so a node filed later under the same id is the one
  // found. A repeated label keeps the last id.
  entries_[label] = id;
}

void LevelSequenceGraph::AddJunctionNode(const kiv::String& id) { FileNode(id, LevelSequenceNode::kJunction); }

void LevelSequenceGraph::AddContentNode(const kiv::String& id, std::unique_ptr<LevelSequence> sequence) {
  FileNode(id, LevelSequenceNode::kContent)->sequence = std::move(sequence);
}

void LevelSequenceGraph::AddCallNode(const kiv::String& id, const kiv::String& label) {
  FileNode(id, LevelSequenceNode::kCall)->calledLabel = label;
}

LevelSequenceEdge* LevelSequenceGraph::AppendEdge(const kiv::String& source, const kiv::String& target) {
  auto edge = std::make_unique<LevelSequenceEdge>();
  edge->source = source;
  edge->target = target;
  // Each edge has its own allocation, so the raw pointers held by nodes stay valid when this
  // vector grows.
  edges_.push_back(std::move(edge));
  return edges_.back().get();
}

void LevelSequenceGraph::AddConditionalEdge(const kiv::String&, std::vector<std::string> items,
                                            const kiv::String& source, const kiv::String& target,
                                            LevelSequenceParser&) {
  LevelSequenceEdge* edge = AppendEdge(source, target);
  LevelSequenceNode* from = FindNode(source);
  if (!from) return;
  conditions_.push_back(std::make_unique<EdgeConditionMgr>(std::move(items)));
  edge->condition = conditions_.back().get();
  from->conditionalEdges.push_back(edge);
}

void LevelSequenceGraph::AddLabelledEdge(const kiv::String&, const kiv::String& label, const kiv::String& source,
                                         const kiv::String& target, LevelSequenceParser& parser) {
  LevelSequenceEdge* edge = AppendEdge(source, target);
  edge->label = label;
  LevelSequenceNode* from = FindNode(source);
  if (!from) return;
  auto condition = std::make_unique<LabeledEdgeMgr>();
  condition->SetUp(label, parser);
  conditions_.push_back(std::move(condition));
  edge->condition = conditions_.back().get();
  from->labelledEdges.push_back(edge);
}

void LevelSequenceGraph::AddPlainEdge(const kiv::String&, const kiv::String& source, const kiv::String& target) {
  LevelSequenceEdge* edge = AppendEdge(source, target);
  LevelSequenceNode* from = FindNode(source);
  if (!from) return;
  from->plainEdges.push_back(edge);
  // The pool starts as a full copy of the plain edges, so the first round of draws already covers
  // each one. The edge's condition stays null.
  from->drawPool.push_back(edge);
}

LevelSequenceNode* LevelSequenceGraph::FindNode(const kiv::String& id) const {
  const auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.get();
}

const kiv::String* LevelSequenceGraph::FindEntry(const kiv::String& label) const {
  const auto it = entries_.find(label);
  return it == entries_.end() ? nullptr : &it->second;
}

LevelSequenceNode* LevelSequenceGraph::EntryNode(const kiv::String& label) const {
  const kiv::String* id = FindEntry(label);
  return id ? FindNode(*id) : nullptr;
}

void LevelSequenceGraph::Start(const kiv::String& label) {
  // The label is kept even when it names no entry, since Walk looks it up again whenever a path
  // ends outside a call. The call stack is not emptied here; Reset does that.
  startLabel_ = label;
  LevelSequenceNode* node = EntryNode(label);
  if (!node) {
    currentSequence_ = nullptr;
    return;
  }
  currentNode_ = node;
  Walk(node, false);
}

void LevelSequenceGraph::Settle() { Walk(nullptr, true); }

void LevelSequenceGraph::Walk(LevelSequenceNode* node, bool settle) {
  // The bound covers one call of Walk. With 3 nodes and 2 edges it is 20, so the 21st edge choice
  // ends the walk.
  const std::size_t limit = 4 * (nodes_.size() + edges_.size());
  std::size_t steps = 0;
  for (;;) {
    if (settle) {
      // A sequence that still has a name ends the walk. A used-up one is reset for its next visit,
      // and the walk goes on from the node it stands on. Junctions take this route too: they have
      // no sequence, so they are passed straight through.
      if (currentSequence_ && !currentSequence_->GetCurrent().empty()) return;
      if (currentSequence_) currentSequence_->Reset();
      node = currentNode_;
      if (!node) {
        currentSequence_ = nullptr;
        return;
      }
      settle = false;
    }
    if (++steps > limit) {
      KIV_LOG(kiv::kLogError,
              "[LevelSequenceGraph] No chunk name within %zu steps from node '%s' of '%s'; the walk stops.", limit,
              node->id.CStr(), name_.CStr());
      currentSequence_ = nullptr;
      return;
    }
    LevelSequenceEdge* edge = ChooseEdge(*node);
    LevelSequenceNode* target = edge ? FindNode(edge->target) : nullptr;
    if (edge) {
      // A target id that names no node makes this null, and the path then ends just as if there
      // had been no edge.
      currentNode_ = target;
      if (edge->condition) edge->condition->Taken();
    }
    if (!target) {
      if (!callStack_.empty()) {
        // The end of a called sub-graph: on from the call node's own edges.
        node = callStack_.back();
        callStack_.pop_back();
        currentNode_ = node;
        continue;
      }
      node = EntryNode(startLabel_);
    } else if (target->kind == LevelSequenceNode::kCall) {
      // The call node itself is stacked, so when the called path ends the walk resumes with an
      // edge choice among the call node's own edges.
      callStack_.push_back(target);
      node = EntryNode(target->calledLabel);
    } else {
      currentSequence_ = target->sequence.get();
      settle = true;
      continue;
    }
    // Entering a node: on from it, or the walk stops where nothing is named.
    if (!node) {
      currentSequence_ = nullptr;
      return;
    }
    currentNode_ = node;
  }
}

LevelSequenceEdge* LevelSequenceGraph::ChooseEdge(LevelSequenceNode& node) {
  // Labelled edges carry a LabeledEdgeMgr, whose Evaluate is always false, so the choice moves on
  // to the conditional edges.
  for (LevelSequenceEdge* edge : node.labelledEdges) {
    if (edge->condition && edge->condition->Evaluate()) return edge;
  }
  if (!node.conditionalEdges.empty()) {
    // A copy is shuffled so that the node keeps its file order. With 3 edges, position 0 swaps
    // with one of 0 to 2, then position 1 with one of 1 to 2. The first condition that holds wins.
    std::vector<LevelSequenceEdge*> order = node.conditionalEdges;
    if (shuffle_) {
      for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, order.size() - 1);
        std::swap(order[i], order[pick(*shuffle_)]);
      }
    }
    for (LevelSequenceEdge* edge : order) {
      if (edge->condition && edge->condition->Evaluate()) return edge;
    }
  }
  // A refill happens only once the pool is empty: 3 plain edges are each taken once in 3 draws,
  // though the last of one round may also be the first of the next.
  if (node.drawPool.empty()) node.drawPool = node.plainEdges;
  if (node.drawPool.empty()) return nullptr;
  const auto at = static_cast<std::size_t>(Draw() % static_cast<std::int64_t>(node.drawPool.size()));
  LevelSequenceEdge* edge = node.drawPool[at];
  node.drawPool.erase(node.drawPool.begin() + static_cast<std::ptrdiff_t>(at));
  return edge;
}

void LevelSequenceGraph::Reset() {
  for (auto& [id, node] : nodes_) {
    node->drawPool = node->plainEdges;
    if (node->sequence) node->sequence->ResetRandom();
  }
  for (auto& condition : conditions_) condition->Reset();
  // Call nodes left from an earlier walk would otherwise be returned to when a path of the new
  // walk ends.
  callStack_.clear();
}
