#pragma once
// LevelScene: the level's scene renderer, the engine's render queue with a registry of models by
// key. A whole-scene render first hands every registered model whose mesh flags have bit 0 to the
// queue, then renders as the queue does; a render of one given bucket renders only what was added
// to it. The level makes it in Init (on its main camera) and deletes it with itself.
#include <cstdint>
#include <vector>

#include "scene/RenderQueue.h"

namespace kiv::scene {
class Model;
}

class LevelScene : public kiv::scene::RenderQueue {
 public:
  struct Registration {
    std::uint64_t key;
    kiv::scene::Model* model;
  };
  static constexpr std::size_t kReserved = 2048;

  LevelScene() { registrations.reserve(kReserved); }

  // Appends a record; a model registered twice is submitted twice.
  void RegisterModel(std::uint64_t key, kiv::scene::Model* model);
  // Removes the first record of the model; nothing when there is none.
  void UnregisterModel(const kiv::scene::Model* model);

  using kiv::scene::RenderQueue::Render;
  void Render() override;

  std::vector<Registration> registrations;
};
