#pragma once
// The HUD's counters: small records bound once to named widgets of the controls scene and then
// driven by the game mode, the HUD's per-frame step, the level scripts, checkpoint posts and the
// boss. Every record holds shared widget handles that stay null when the scene lacks the widget;
// every operation skips a missing one. Texts come from the text table and are filled by the checked
// formatter; numbers are written with the locale's number format.
#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/KivString.h"

class ButtonContainer;
class LabelWidget;
class MarginContainer;
class SequenceContainer;
class SliderWidget;
class Widget;

namespace hud {

// The widget named name among container's descendants when it is a T; null otherwise.
template <class T>
std::shared_ptr<T> Find(const WidgetContainer* container, const char* name) {
  if (!container) return nullptr;
  const std::shared_ptr<Widget> found = container->FindDescendant(kiv::String(name));
  return kiv::IsKindOf<T>(found.get()) ? std::static_pointer_cast<T>(found) : nullptr;
}
// The direct child named name when it is a T.
template <class T>
std::shared_ptr<T> FindDirect(const WidgetContainer* container, const char* name) {
  if (!container) return nullptr;
  const std::shared_ptr<Widget> found = container->FindChild(kiv::String(name));
  return kiv::IsKindOf<T>(found.get()) ? std::static_pointer_cast<T>(found) : nullptr;
}
void Show(Widget* widget, bool shown);
void ShowEnable(Widget* widget, bool on);
void SetText(LabelWidget* label, const kiv::String& text);
// Position 0 (its length when it plays backwards), running.
void Restart(SequenceContainer* sequence);

}  // namespace hud

// The device-variant lookup: the descendant named name, or its twin named name + "_iphonex" on a
// notched phone; the twin not used is hidden. Only widgets of the kind T count.
std::shared_ptr<WidgetContainer> FindChildForDevice(const char* name, const WidgetContainer* container);
std::shared_ptr<MarginContainer> FindMarginForDevice(const char* name, const WidgetContainer* container);
// The same among buttons.
std::shared_ptr<ButtonContainer> ApplyDeviceLayout(const char* name, const WidgetContainer* container);
// The same with the device given (tests).
std::shared_ptr<Widget> FindChildForDevice(const char* name, const WidgetContainer* container, bool notched,
                                           bool margin);

// A panel that slides its content alternately through an "in" and an "out" sequence ("sc_in",
// "sc_out", "content" under its root) until it is reset: each sequence's end hands the content to
// the other and plays it from its start.
class HudSlidePanel {
 public:
  HudSlidePanel() = default;
  ~HudSlidePanel();
  HudSlidePanel(const HudSlidePanel&) = delete;
  HudSlidePanel& operator=(const HudSlidePanel&) = delete;

  // Finds the parts, connects the sequences' ends, hides the root and resets.
  void Bind(const std::shared_ptr<Widget>& panelRoot);
  // The content back under the root, both sequences paused.
  void Reset();
  // From the reset pose, the content plays in.
  void PlayIn();
  void OnInFinished();
  void OnOutFinished();

  std::shared_ptr<Widget> root;
  std::shared_ptr<SequenceContainer> in, out;
  std::shared_ptr<Widget> content;
  std::int32_t value = 0;

 private:
  void Disconnect();
  // Moves the content under the container (removed from where it is first).
  void MoveContent(WidgetContainer* to);
  std::uint32_t inConnection_ = 0, outConnection_ = 0;
};

// The run's timer (bound to "mc_timer"): minutes and seconds, red at or below the level's red
// seconds, its own look while frozen.
class HudTimer {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& root);
  // Shows displayMs as "MM:SS" in the label of the look chosen by frozen and the red seconds.
  void Refresh(bool frozen);

  std::shared_ptr<WidgetContainer> root;
  std::int32_t displayMs = 0;
  bool frozen = false;
  // Seconds at or below which the timer is red (the level's "GUIActionPhaseTimerRedSeconds").
  std::uint32_t redSeconds = 0;
  std::shared_ptr<WidgetContainer> normal, red, frozenBox;
  std::shared_ptr<LabelWidget> normalText, redText, frozenText;
  std::shared_ptr<SequenceContainer> redBlink;
};

// The bonus-level indicator (bound to "sc_bonus_item").
class BonusItemWidget {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& hud);
  std::shared_ptr<SequenceContainer> root;
};

// The boss's life bar: one "life_1" copy per remaining life and one "life_2" copy per lost one in
// the grid "gc_1", named "boss_life_0" upwards.
class BossLifeBar {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& root);
  // remaining of lives (5 of 5 when no boss fights).
  void Rebuild(std::uint8_t remaining, std::uint8_t lives);

  bool visible = false;
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<Widget> lifeFull, lifeLost;
  std::shared_ptr<WidgetContainer> grid;
  std::shared_ptr<Widget> decoLeft, decoRight, lifeBox;
};

// The mission progress panel (bound to "mc_distance"): the slider, laps and metres.
class MissionDistanceWidget {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& root);
  void SetMissionType(std::int32_t type);
  void SetBoosted(bool boosted);
  void EnterBonusMode();
  // distance: statistic 11 (12 in bonus mode); sectionLength: the current section's length; loops:
  // the level's loop count; lap: the chunk manager's lap counter.
  void Update(float distance, float bonusDistance, float sectionLength, std::int32_t loops, std::int32_t lap);
  void UpdateProgress(float distance, float bonusDistance, float sectionLength);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<SliderWidget> slider;
  std::shared_ptr<Widget> line, circle, typeHolder, finiteIcon, loopedIcon, infiniteIcon;
  std::shared_ptr<LabelWidget> laps, meters, metersBoosted;
  std::int32_t type = 0;
  bool bonusMode = false;
};

// The lap counter and the lap banner (bound to "mc_lap_counter" and "mc_lap_label").
class LapLabel {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& root);
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<LabelWidget> label;
};

class LapBanner : public LapLabel {
 public:
  // Shown for 1500 ms once started.
  void Start();
  void Update(std::uint32_t ms);
  bool active = false;
  std::int32_t elapsedMs = 0;
};

namespace GameHud {
// The label shows "STR_FORMAT_LAP_X_OUT_OF_Y" with lap and count.
void SetLapText(LapLabel& label, std::int32_t lap, std::int32_t count);
}  // namespace GameHud

// The rings bank (bound to "sc_rings_bank"): counts from the last banked value to the new one.
class RingsBankWidget {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& hud);
  void Refresh();
  void SetValue(std::uint32_t value);
  void Update(std::uint32_t ms);

  std::shared_ptr<SequenceContainer> root, hide;
  std::shared_ptr<MarginContainer> box;
  std::shared_ptr<LabelWidget> label;
  std::uint32_t fromValue = 0, toValue = 0, durationMs = 1000, elapsedMs = 0;
};

// The two-label counter (bound to "mc_rings_collected"): the plain and the boosted look.
class DualLabel {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& root);
  void SetNumber(std::uint32_t n);
  void SetActive(bool active);
  void SetBoosted(bool boosted);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<LabelWidget> value, valueBoosted;
  bool active = false;
  bool boosted = false;

 private:
  void Apply();
};
