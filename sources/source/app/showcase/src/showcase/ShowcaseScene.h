#pragma once
// What the program shows while the game itself is not there yet: a running track drawn through
// the engine's painter (lanes towards the horizon, rings to collect, a runner) and the crate model
// beside it.
#include <cstdint>
#include <memory>

#include "app/Scene.h"
#include "scene/Camera.h"
#include "showcase/CrateModel.h"

namespace kiv::video {
class Painter;
}

namespace app {

class ShowcaseScene : public Scene {
 public:
  ShowcaseScene();
  ~ShowcaseScene() override;

  // The painter and its pixel camera, and the crate (a crate that cannot be made is logged and
  // left out: the track still runs).
  bool Load(std::uint32_t width, std::uint32_t height) override;
  void Draw(int frame) override;
  void Release() override;

 private:
  std::uint32_t width_ = 0, height_ = 0;
  kiv::scene::Camera camera_;
  std::unique_ptr<kiv::video::Painter> painter_;
  CrateModel crate_;
};

}  // namespace app
