#pragma once
// A crate beside the showcase track, a 3-D model on the game's road of one model: a Kob scene built in
// memory, written as a model file into a memory stream, read by the engine's model loader, prepared
// on the GPU and drawn each frame through a render queue with a perspective camera.
#include <cstdint>

namespace kiv::scene {
class Model;
}

namespace app {

class CrateModel {
 public:
  // Builds the scene, writes it, loads and prepares the model; false (logged) when any step fails.
  bool Load();
  // Draws the model turned by the frame number into the current frame of a surface of that size.
  void Draw(std::uint32_t width, std::uint32_t height, int frame);
  // Gives the model back to the loader and frees the loader.
  void Release();
  kiv::scene::Model* GetModel() const { return model_; }

 private:
  kiv::scene::Model* model_ = nullptr;
};

}  // namespace app
