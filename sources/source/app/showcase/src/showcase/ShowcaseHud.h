#pragma once
// The showcase's GUI: the screen "hud" of the data's "gui" folder (a "$" counter and a button),
// loaded in the game's order (widgets, sprites, loading, then the screen), shown on the first
// layer over the scene, fed the host's touches and drawn each frame. A data folder without the
// GUI files leaves the scene without a GUI (logged).
#include <cstdint>
#include <memory>

#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "text/FontLoader.h"
#include "text/LocalizationManager.h"

namespace kiv::video {
class Painter;
}

namespace app {

class ShowcaseHud {
 public:
  ShowcaseHud();
  ~ShowcaseHud();

  // Mounts "<data>/gui", loads the files and shows the screen on a surface of width x height
  // pixels; takes the host's touches. False (logged) when the screen is not shown.
  bool Load(std::uint32_t width, std::uint32_t height);
  // Advances the GUI by ms and draws it through the painter (its camera over the surface's pixels).
  void Draw(kiv::video::Painter& painter, std::uint32_t ms);
  // Gives the touches back to nobody and drops the GUI.
  void Release();

  // The screen's button taps so far.
  int Clicks() const { return clicks_; }

 private:
  std::unique_ptr<kiv::FontLoader> fonts_;
  // Declared before the GUI manager so that they go first.
  std::unique_ptr<GUIManager> gui_;
  std::unique_ptr<kiv::LocalizationManager> localization_;
  std::unique_ptr<LayerManager> layers_;
  int clicks_ = 0;
};

}  // namespace app
