#pragma once
// The owner of the game's two level-sequence graphs (the level graph and the mini-game graph) and
// of the sequence-function interpreter, which it publishes as the current sequence functions. One
// instance, reachable through Instance() from its construction to its destruction. The game loads
// both graphs at start-up and restarts the level graph whenever a level is left.
#include <cstdint>
#include <memory>
#include <random>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

class LevelSequenceGraph;
class LevelSequenceFunctionsGame;

class LevelSequenceGraphMgr {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceGraphMgr, "LevelSequenceGraphMgr")

 public:
  // The graph files the game loads.
  static const kiv::String kLevelGraphFile;     // "levelssequences.bgraphml"
  static const kiv::String kMiniGameGraphFile;  // "minigamesequences.bgraphml"

  // shuffleSeed seeds the generator that orders the conditional edges of both graphs.
  explicit LevelSequenceGraphMgr(std::uint32_t shuffleSeed = std::mt19937::default_seed);
  LevelSequenceGraphMgr(const LevelSequenceGraphMgr&) = delete;
  LevelSequenceGraphMgr& operator=(const LevelSequenceGraphMgr&) = delete;
  virtual ~LevelSequenceGraphMgr();
  static LevelSequenceGraphMgr* Instance();

  // Read the file into the graph (null when it does not open or is damaged).
  void LoadLevelGraph(const kiv::String& fileName);
  void LoadMiniGameGraph(const kiv::String& fileName);
  // Clears the function queue, resets the level graph and, when a start entry label is set,
  // starts its walk there.
  void Restart();

  LevelSequenceGraph* GetLevelGraph() const { return levelGraph_.get(); }
  LevelSequenceGraph* GetMiniGameGraph() const { return miniGameGraph_.get(); }
  const std::shared_ptr<LevelSequenceFunctionsGame>& GetFunctions() const { return functions_; }
  // Empty unless set; the game sets none (levels are built from the level data's chunk lists).
  void SetStartEntryLabel(const kiv::String& label) { startEntryLabel_ = label; }

 private:
  std::unique_ptr<LevelSequenceGraph> Load(const kiv::String& fileName);

  std::unique_ptr<LevelSequenceGraph> levelGraph_;
  std::unique_ptr<LevelSequenceGraph> miniGameGraph_;
  std::shared_ptr<LevelSequenceFunctionsGame> functions_;
  kiv::String startEntryLabel_;
  std::mt19937 shuffle_;
};
