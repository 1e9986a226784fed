#include "utils/LevelSequenceFunctions.h"

#include "utils/LevelSequence.h"

namespace {
LevelSequenceFunctions* g_current = nullptr;
}  // namespace

LevelSequenceFunctions::~LevelSequenceFunctions() {
  if (g_current == this) g_current = nullptr;
}

void LevelSequenceFunctions::Enqueue(LevelSequence* item) {
  if (item) queue_.push_back(item);
}

void LevelSequenceFunctions::RunQueued() {
  // Each item leaves the queue before it runs, so an item that clears or refills the queue never
  // runs twice.
  while (!queue_.empty()) {
    LevelSequence* item = queue_.front();
    queue_.pop_front();
    Execute(item->parts);
  }
}

void LevelSequenceFunctions::Clear() { queue_.clear(); }

bool LevelSequenceFunctions::Execute(const std::vector<std::string>&) { return true; }

LevelSequenceFunctions* LevelSequenceFunctions::Current() { return g_current; }

void LevelSequenceFunctions::SetCurrent(LevelSequenceFunctions* functions) { g_current = functions; }
