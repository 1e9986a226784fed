/*
 * Ties the two graphs to the state they share: one shuffle generator and one function interpreter.
 * Load parses a file and hands the graph a pointer to that generator, so the manager must outlive
 * any use of the graphs. Restart resets the level graph before starting its walk.
 */
#include "LevelSequences/LevelSequenceGraphMgr.h"

#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphParser.h"

const kiv::String LevelSequenceGraphMgr::kLevelGraphFile = "levelssequences.bgraphml";
const kiv::String LevelSequenceGraphMgr::kMiniGameGraphFile = "minigamesequences.bgraphml";

namespace {
LevelSequenceGraphMgr* g_instance = nullptr;
}  // namespace

LevelSequenceGraphMgr::LevelSequenceGraphMgr(std::uint32_t shuffleSeed)
    : functions_(std::make_shared<LevelSequenceFunctionsGame>()), shuffle_(shuffleSeed) {
  g_instance = this;
  LevelSequenceFunctions::SetCurrent(functions_.get());
}

LevelSequenceGraphMgr::~LevelSequenceGraphMgr() {
  if (g_instance == this) g_instance = nullptr;
  // The published pointer is withdrawn only if it is still this manager's, so a later manager's
  // interpreter stays in place.
  if (LevelSequenceFunctions::Current() == functions_.get()) LevelSequenceFunctions::SetCurrent(nullptr);
}

LevelSequenceGraphMgr* LevelSequenceGraphMgr::Instance() { return g_instance; }

std::unique_ptr<LevelSequenceGraph> LevelSequenceGraphMgr::Load(const kiv::String& fileName) {
  LevelSequenceGraphParserGame parser;
  std::unique_ptr<LevelSequenceGraph> graph = parser.Parse(fileName);
  // Both graphs draw from the same generator, so shuffles in one change the order seen in the
  // other.
  if (graph) graph->SetShuffleGenerator(&shuffle_);
  return graph;
}

void LevelSequenceGraphMgr::LoadLevelGraph(const kiv::String& fileName) { levelGraph_ = Load(fileName); }

void LevelSequenceGraphMgr::LoadMiniGameGraph(const kiv::String& fileName) { miniGameGraph_ = Load(fileName); }

void LevelSequenceGraphMgr::Restart() {
  // The queue is cleared even when no level graph is loaded.
  functions_->Clear();
  if (!levelGraph_) return;
  levelGraph_->Reset();
  if (!startEntryLabel_.IsEmpty()) levelGraph_->Start(startEntryLabel_);
}
