#pragma once
// What the program shows while the game itself is not there yet: a running track drawn through
// the engine's painter (lanes towards the horizon, rings to collect, a runner) and the crate model
// beside it, and the GUI screen over them.
#include <cstdint>
#include <memory>

#include "app/Scene.h"
#include "scene/Camera.h"
#include "showcase/CrateModel.h"
#include "showcase/ShowcaseHud.h"

namespace kiv::video {
class Painter;
}

namespace app {

class ShowcaseScene : public Scene {
 public:
  ShowcaseScene();
  ~ShowcaseScene() override;

  // The painter and its pixel camera, and the crate (a crate that cannot be made is logged and
  // left out: the track still runs), and the GUI screen (also left out when it cannot be shown).
  bool Load(std::uint32_t width, std::uint32_t height) override;
  void Draw(int frame) override;
  void Release() override;

  const ShowcaseHud& Hud() const { return hud_; }

 private:
  std::uint32_t width_ = 0, height_ = 0;
  kiv::scene::Camera camera_;
  std::unique_ptr<kiv::video::Painter> painter_;
  CrateModel crate_;
  ShowcaseHud hud_;
};

}  // namespace app
