#pragma once
// HudControl: what the libraries under the HUD ask of the run's HUD. The GUI library serves it; the
// booster manager takes it at its construction. A game composed without the HUD hands out a
// NullHudControl, which says so once in the log and shows nothing.
#include <atomic>

class HudControl {
 public:
  virtual ~HudControl() = default;

  // The booster buttons show the equipped counts and whether they may be pressed.
  virtual void RefreshBoosterButtons() = 0;
  // The booster timer shown or hidden; placed at a world position with its progress (0..1).
  virtual void SetBoosterTimerVisible(bool visible) = 0;
  virtual void SetBoosterTimer(const float position[3], float progress) = 0;
};

// The HUD left out. The first call says so in the log ("no HUD service: HUD off"), once per object.
class NullHudControl : public HudControl {
 public:
  void RefreshBoosterButtons() override { Absent(); }
  void SetBoosterTimerVisible(bool) override { Absent(); }
  void SetBoosterTimer(const float[3], float) override { Absent(); }

 private:
  void Absent();
  std::atomic<bool> logged_ = false;
};
