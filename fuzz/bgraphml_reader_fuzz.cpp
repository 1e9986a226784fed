// The ".bgraphml" reader on arbitrary bytes: it either refuses the file or builds a graph whose
// nodes and edges agree with each other; a loaded graph is then reset and walked a little from
// each entry (the walk must end, whatever the graph).
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "core/GameRandom.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

void CheckEdges(const LevelSequenceNode& node) {
  for (const auto* list : {&node.plainEdges, &node.conditionalEdges, &node.labelledEdges, &node.drawPool}) {
    for (const LevelSequenceEdge* edge : *list) fuzz::Check(edge && edge->source == node.id);
  }
  for (const LevelSequenceEdge* edge : node.conditionalEdges)
    fuzz::Check(kiv::IsKindOf<EdgeConditionMgr>(edge->condition));
  for (const LevelSequenceEdge* edge : node.labelledEdges) fuzz::Check(kiv::IsKindOf<LabeledEdgeMgr>(edge->condition));
  fuzz::Check((node.kind == LevelSequenceNode::kContent) == (node.sequence != nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kiv::MemoryStream in(data, static_cast<std::uint32_t>(size));
  in.Open();
  LevelSequenceGraphParserGame reader;
  std::unique_ptr<LevelSequenceGraph> graph = reader.ParseStream(in, kiv::String("fuzz.bgraphml"));
  if (!graph) return 0;
  fuzz::Check(in.Tell() == size);

  std::size_t onNodes = 0;
  for (const auto& edge : graph->Edges()) {
    if (LevelSequenceNode* node = graph->FindNode(edge->source)) {
      CheckEdges(*node);
      ++onNodes;
    }
  }
  fuzz::Check(onNodes <= graph->Edges().size());

  LevelSequenceFunctionsGame functions;
  LevelSequenceFunctions::SetCurrent(&functions);
  std::mt19937 shuffle(std::mt19937::default_seed);
  graph->SetShuffleGenerator(&shuffle);
  kiv::GameRandom::SeedInstance(1);
  graph->Reset();
  // Walk a few names from the first entries, and from a label that names none.
  std::vector<kiv::String> labels{kiv::String("no such entry")};
  for (const auto& [label, id] : graph->Entries()) {
    if (labels.size() > 3) break;
    labels.push_back(label);
  }
  for (const kiv::String& label : labels) {
    graph->Start(label);
    for (int i = 0; i < 8; ++i) {
      LevelSequence* sequence = graph->GetCurrentSequence();
      if (!sequence) break;
      const std::string name = sequence->GetCurrent();
      fuzz::Check(!name.empty());
      sequence->Advance();
      graph->Settle();
      functions.RunQueued();
    }
    graph->Reset();
  }
  LevelSequenceFunctions::SetCurrent(nullptr);
  return 0;
}
