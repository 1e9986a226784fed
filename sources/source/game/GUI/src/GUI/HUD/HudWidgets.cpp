/*
 * Finds HUD widgets by name under a given root and drives them: a sliding panel, a timer, the
 * boss's lives, the mission distance, lap texts, the rings bank and two-state labels. Bind fills a
 * class's pointers and comes before its other calls; after that the owner pushes values in or
 * passes frame milliseconds to Update. A name the layout lacks leaves a null pointer, which the
 * hud helpers skip. Where a widget has a second variant for notched phones, the device lookups
 * choose one and hide the other.
 */
#include "GUI/HUD/HudWidgets.h"

#include <algorithm>
#include <string>

#include "GUI/HUD/HudText.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "ios/GameBridge.h"
#include "text/SafeFormat.h"

namespace hud {

void Show(Widget* widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

void ShowEnable(Widget* widget, bool on) {
  if (!widget) return;
  widget->SetVisible(on);
  widget->SetEnabled(on);
}

void SetText(LabelWidget* label, const kiv::String& text) {
  if (label) label->SetText(text);
}

void Restart(SequenceContainer* sequence) {
  if (sequence) sequence->Play();
}

}  // namespace hud

namespace {

const kiv::String& NotchSuffix() {
  static const kiv::String suffix("_iphonex");
  return suffix;
}

bool IsKind(const Widget* widget, bool margin) {
  return margin ? kiv::IsKindOf<MarginContainer>(widget) : kiv::IsKindOf<WidgetContainer>(widget);
}

// The device variant among the widgets that pass the kind test.
template <class IsKindFn>
std::shared_ptr<Widget> PickForDevice(const char* name, const WidgetContainer* container, bool notched,
                                      IsKindFn isKind) {
  if (!container) return nullptr;
  const kiv::String plain(name);
  std::shared_ptr<Widget> a = container->FindDescendant(plain);
  // A widget of the wrong kind counts as absent, which is what lets the callers below cast the
  // result statically.
  if (!isKind(a.get())) a.reset();
  std::shared_ptr<Widget> b = container->FindDescendant(kiv::String(std::string(plain.View()) + NotchSuffix().CStr()));
  if (!isKind(b.get())) b.reset();
  if (!b) return a;
  // With both variants present one is hidden and the other returned. If just the suffixed one
  // exists, a phone without a notch hides it and gets null.
  if (notched) {
    hud::Show(a.get(), false);
    return b;
  }
  b->SetVisible(false);
  return a;
}

}  // namespace

std::shared_ptr<Widget> FindChildForDevice(const char* name, const WidgetContainer* container, bool notched,
                                           bool margin) {
  return PickForDevice(name, container, notched, [margin](const Widget* w) { return IsKind(w, margin); });
}

std::shared_ptr<WidgetContainer> FindChildForDevice(const char* name, const WidgetContainer* container) {
  return std::static_pointer_cast<WidgetContainer>(
      FindChildForDevice(name, container, GameBridge::IsNotchedPhone(), false));
}

std::shared_ptr<MarginContainer> FindMarginForDevice(const char* name, const WidgetContainer* container) {
  return std::static_pointer_cast<MarginContainer>(
      FindChildForDevice(name, container, GameBridge::IsNotchedPhone(), true));
}

std::shared_ptr<ButtonContainer> ApplyDeviceLayout(const char* name, const WidgetContainer* container) {
  return std::static_pointer_cast<ButtonContainer>(
      PickForDevice(name, container, GameBridge::IsNotchedPhone(),
                    [](const Widget* w) { return kiv::IsKindOf<ButtonContainer>(w); }));
}

// ---- HudSlidePanel

HudSlidePanel::~HudSlidePanel() { Disconnect(); }

// The handlers capture this, so both connections must end before the panel goes or its sequences
// are replaced. A zero handle means not connected, which makes a second call do nothing.
void HudSlidePanel::Disconnect() {
  if (in && inConnection_) in->OnFinished->Disconnect(inConnection_);
  if (out && outConnection_) out->OnFinished->Disconnect(outConnection_);
  inConnection_ = outConnection_ = 0;
}

void HudSlidePanel::Bind(const std::shared_ptr<Widget>& panelRoot) {
  Disconnect();
  root = panelRoot;
  value = 0;
  if (!root) return;
  const auto* container = kiv::Cast<WidgetContainer>(root.get());
  in = hud::Find<SequenceContainer>(container, "sc_in");
  out = hud::Find<SequenceContainer>(container, "sc_out");
  content = container ? container->FindDescendant(kiv::String("content")) : nullptr;
  if (in) inConnection_ = in->OnFinished->Connect([this](std::shared_ptr<SequenceContainer>) { OnInFinished(); });
  if (out) outConnection_ = out->OnFinished->Connect([this](std::shared_ptr<SequenceContainer>) { OnOutFinished(); });
  root->SetVisible(false);
  Reset();
}

// The content has one parent at a time: it leaves the old one before joining the new one, and the
// content member keeps it alive in between.
void HudSlidePanel::MoveContent(WidgetContainer* to) {
  if (!content || !to) return;
  if (WidgetContainer* from = content->GetParentPointer()) from->RemoveChild(content);
  to->AddChild(content);
}

// Brings the content back under the root and pauses both sequences, so PlayIn starts from the same
// arrangement whichever sequence was running.
void HudSlidePanel::Reset() {
  if (!root) return;
  MoveContent(kiv::Cast<WidgetContainer>(root.get()));
  if (in) in->SetPaused(true);
  if (out) out->SetPaused(true);
}

// Starts a loop: the end of the in sequence hands the content to out, and the end of out hands it
// back to in, until Reset pauses both. It does not show the root, which Bind left hidden.
void HudSlidePanel::PlayIn() {
  Reset();
  if (!in) return;
  MoveContent(in.get());
  in->Play();
}

void HudSlidePanel::OnInFinished() {
  if (!out) return;
  MoveContent(out.get());
  if (in) in->SetPaused(true);
  out->Play();
}

void HudSlidePanel::OnOutFinished() {
  if (!in) return;
  MoveContent(in.get());
  if (out) out->SetPaused(true);
  in->Play();
}

// ---- HudTimer

void HudTimer::Bind(const std::shared_ptr<WidgetContainer>& timer) {
  root = timer;
  const WidgetContainer* r = root.get();
  normal = hud::Find<WidgetContainer>(r, "mc_timer_normal");
  normalText = hud::Find<LabelWidget>(r, "txt_timer_normal");
  red = hud::Find<WidgetContainer>(r, "mc_txt_timer_red");
  redText = hud::Find<LabelWidget>(r, "txt_timer_red");
  redBlink = hud::Find<SequenceContainer>(r, "sc_timer_red");
  frozenBox = hud::Find<WidgetContainer>(r, "mc_timer_frozen");
  frozenText = hud::Find<LabelWidget>(r, "txt_timer_frozen");
  if (redBlink) {
    redBlink->SetCycled(true);
    redBlink->SetReverse(true);
    redBlink->SetPaused(false);
    redBlink->Play();
  }
  Refresh(false);
}

// The frozen look wins over the red one. Otherwise whole seconds decide: with redSeconds at 10,
// 10900 ms counts as 10 and shows red, while 11500 ms shows normal.
void HudTimer::Refresh(bool isFrozen) {
  frozen = isFrozen;
  const double s = static_cast<double>(displayMs) * 0.001;
  const auto whole = static_cast<std::uint32_t>(std::max(0.0, s));
  LabelWidget* text = nullptr;
  if (isFrozen) {
    text = frozenText.get();
    hud::Show(normal.get(), false);
    hud::Show(frozenBox.get(), true);
  } else if (whole > redSeconds) {
    text = normalText.get();
    hud::Show(normal.get(), true);
    hud::Show(frozenBox.get(), false);
    hud::Show(redText.get(), false);
    hud::Show(normalText.get(), true);
  } else {
    text = redText.get();
    hud::Show(normal.get(), true);
    hud::Show(frozenBox.get(), false);
    hud::Show(redText.get(), true);
    hud::Show(normalText.get(), false);
  }
  hud::SetText(text, kiv::SafeFormat("%.2d:%.2d", whole / 60, whole % 60));
}

// ---- BonusItemWidget

void BonusItemWidget::Bind(const std::shared_ptr<WidgetContainer>& hudRoot) {
  root = hud::Find<SequenceContainer>(hudRoot.get(), "sc_bonus_item");
  // Called for its effect of hiding the variant that does not suit the device; the widget found is
  // not kept.
  FindMarginForDevice("mc_bonus_item", root.get());
}

// ---- BossLifeBar

void BossLifeBar::Bind(const std::shared_ptr<WidgetContainer>& bar) {
  root = bar;
  const WidgetContainer* r = root.get();
  lifeFull = hud::Find<Widget>(r, "life_1");
  lifeLost = hud::Find<Widget>(r, "life_2");
  grid = hud::Find<WidgetContainer>(r, "gc_1");
  decoLeft = hud::Find<Widget>(r, "arc_deco_left");
  decoRight = hud::Find<Widget>(r, "arc_deco_right");
  lifeBox = hud::Find<Widget>(r, "mc_life");
  hud::Show(lifeLost.get(), false);
}

// Builds the row anew from clones of the two templates: remaining 2 of lives 3 gives two full and
// one lost. A remaining above lives just fills the row. With no lives the grid ends up empty but
// is still given one column.
void BossLifeBar::Rebuild(std::uint8_t remaining, std::uint8_t lives) {
  if (!grid || !lifeFull || !lifeLost) return;
  grid->RemoveAllChildren();
  if (auto* columns = kiv::Cast<GridContainer>(grid.get())) columns->SetColumnCount(std::max<std::uint32_t>(lives, 1));
  for (std::uint32_t i = 0; i < lives; ++i) {
    const std::shared_ptr<Widget> life = (i < remaining ? lifeFull : lifeLost)->Clone();
    life->SetName(kiv::SafeFormat("boss_life_%d", i));
    life->SetVisible(true);
    grid->AddChild(life);
  }
  // Box and decorations share 100 units of stretch: 4 lives give the box 6 and each side 47, so
  // the box widens with the lives while the sides stay equal.
  const float share = static_cast<float>(lives) * 1.5f;
  if (lifeBox) lifeBox->SetStretchFactor(share);
  if (decoLeft) decoLeft->SetStretchFactor((100.0f - share) * 0.5f);
  if (decoRight) decoRight->SetStretchFactor((100.0f - share) * 0.5f);
}

// ---- MissionDistanceWidget

namespace {
enum MissionType : std::int32_t { kFinite = 0, kLooped = 1, kInfinite = 2, kBoss = 3, kTutorial = 4 };
}  // namespace

void MissionDistanceWidget::Bind(const std::shared_ptr<WidgetContainer>& panel) {
  root = panel;
  const WidgetContainer* r = root.get();
  const std::shared_ptr<WidgetContainer> marker = FindChildForDevice("mc_marker", r);
  slider = hud::FindDirect<SliderWidget>(marker.get(), "slider_progress");
  const std::shared_ptr<WidgetContainer> background = FindChildForDevice("hc_bg", r);
  line = hud::FindDirect<Widget>(background.get(), "mc_line");
  circle = hud::FindDirect<Widget>(background.get(), "mc_distance_circle");
  const std::shared_ptr<WidgetContainer> holder = hud::FindDirect<WidgetContainer>(background.get(), "mc_mission_type");
  typeHolder = holder;
  finiteIcon = hud::Find<Widget>(holder.get(), "mission_type_finite");
  loopedIcon = hud::Find<Widget>(holder.get(), "mission_type_looped");
  infiniteIcon = hud::Find<Widget>(holder.get(), "mission_type_infinite");
  laps = hud::Find<LabelWidget>(holder.get(), "tc_laps");
  const std::shared_ptr<WidgetContainer> metres = FindChildForDevice("mc_meters", r);
  meters = hud::FindDirect<LabelWidget>(metres.get(), "distance_text");
  metersBoosted = hud::FindDirect<LabelWidget>(metres.get(), "distance_text_boosted");
}

// The type must be stored before SetBoosted, which reads it. The common part hides the icons and
// the circle and resets the metres to their unboosted look; the cases then adjust that, and an
// unknown type keeps just the common part.
void MissionDistanceWidget::SetMissionType(std::int32_t t) {
  type = t;
  for (Widget* w : {finiteIcon.get(), loopedIcon.get(), infiniteIcon.get(), circle.get()}) hud::Show(w, false);
  SetBoosted(false);
  switch (t) {
    case kFinite:
    case kLooped:
    case kInfinite:
      hud::ShowEnable(root.get(), true);
      hud::Show(laps.get(), t == kLooped);
      hud::Show(slider.get(), t != kInfinite);
      hud::Show(line.get(), t != kInfinite);
      hud::Show(t == kFinite ? finiteIcon.get() : t == kLooped ? loopedIcon.get() : infiniteIcon.get(), true);
      break;
    case kBoss:
      hud::ShowEnable(root.get(), false);
      hud::Show(meters.get(), false);
      hud::Show(metersBoosted.get(), false);
      break;
    case kTutorial:
      hud::ShowEnable(root.get(), false);
      for (Widget* w : {static_cast<Widget*>(meters.get()), static_cast<Widget*>(metersBoosted.get()),
                        static_cast<Widget*>(slider.get()), line.get()})
        hud::Show(w, false);
      break;
    default:
      break;
  }
}

void MissionDistanceWidget::SetBoosted(bool boosted) {
  if (type == kTutorial) {
    hud::Show(meters.get(), false);
    boosted = false;
  } else {
    hud::Show(meters.get(), !boosted);
  }
  hud::Show(metersBoosted.get(), boosted);
}

// Borrows the finite layout for its slider and line, then swaps the icon for the circle and hides
// the metres. The order matters, since SetMissionType hides the circle and shows the icon and the
// metres.
void MissionDistanceWidget::EnterBonusMode() {
  bonusMode = true;
  SetMissionType(kFinite);
  hud::Show(circle.get(), true);
  for (Widget* w : {finiteIcon.get(), static_cast<Widget*>(meters.get()), static_cast<Widget*>(metersBoosted.get())})
    hud::Show(w, false);
}

// A section without length counts as complete, which also avoids dividing by zero. Over a section
// of 1000, a distance of 250 gives 0.25 and 1200 stops at 1.
void MissionDistanceWidget::UpdateProgress(float distance, float bonusDistance, float sectionLength) {
  float value = 1.0f;
  if (sectionLength > 0.0f) value = std::min(1.0f, (bonusMode ? bonusDistance : distance) / sectionLength);
  if (slider) slider->SetValue(0, value);
}

void MissionDistanceWidget::Update(float distance, float bonusDistance, float sectionLength, std::int32_t loops,
                                   std::int32_t lap) {
  if (bonusMode) {
    UpdateProgress(distance, bonusDistance, sectionLength);
    return;
  }
  if (type == kLooped) {
    UpdateProgress(distance, bonusDistance, sectionLength);
    if (laps && laps->IsOnScreen() && laps->IsVisible() && loops >= 1) {
      // The lap shown stays between 1 and loops: of 3 loops, lap 0 reads as 1 and lap 4 as 3.
      const std::int32_t shown = std::min(loops, std::max(lap, 1));
      laps->SetText(hud_text::IsArabic() ? hud_text::Format("STR_FORMAT_X_OUT_OF_Y", loops, shown)
                                         : hud_text::Format("STR_FORMAT_X_OUT_OF_Y", shown, loops));
    }
  } else if (type == kFinite) {
    UpdateProgress(distance, bonusDistance, sectionLength);
  }
  if (type != kBoss && type != kTutorial) {
    // The distance is cut to whole metres, 12.9 to 12, and both labels get it, so switching the
    // boost shows a current value at once.
    const kiv::String metres = hud_text::Format("STR_FORMAT_COUNTER_METERS",
                                                hud_text::Number(static_cast<std::int64_t>(std::max(0.0f, distance))));
    hud::SetText(meters.get(), metres);
    hud::SetText(metersBoosted.get(), metres);
  }
}

// ---- Lap label and banner

void LapLabel::Bind(const std::shared_ptr<WidgetContainer>& labelRoot) {
  root = labelRoot;
  label = hud::Find<LabelWidget>(root.get(), "txt_value");
}

void LapBanner::Start() {
  hud::Show(root.get(), true);
  active = true;
  elapsedMs = 0;
}

void LapBanner::Update(std::uint32_t ms) {
  if (!active) return;
  elapsedMs += static_cast<std::int32_t>(ms);
  // The banner goes on the first update past 1500 ms; at exactly 1500 it still stands.
  if (elapsedMs <= 1500) return;
  active = false;
  elapsedMs = 0;
  hud::Show(root.get(), false);
}

void GameHud::SetLapText(LapLabel& label, std::int32_t lap, std::int32_t count) {
  hud::SetText(label.label.get(), hud_text::Format("STR_FORMAT_LAP_X_OUT_OF_Y", lap, count));
}

// ---- RingsBankWidget

void RingsBankWidget::Bind(const std::shared_ptr<WidgetContainer>& hudRoot) {
  root = hud::Find<SequenceContainer>(hudRoot.get(), "sc_rings_bank");
  hide = hud::Find<SequenceContainer>(root.get(), "sc_hide");
  box = FindMarginForDevice("mc_rings_bank", root.get());
  label = hud::Find<LabelWidget>(box.get(), "txt_value");
}

// Counts in a straight line from the old value to the new: from 100 to 200, halfway through the
// duration, it writes 150. Fractions are cut off, and a zero duration gives the new value at once.
void RingsBankWidget::Refresh() {
  const float t = durationMs == 0 ? 1.0f : static_cast<float>(elapsedMs) / static_cast<float>(durationMs);
  const double shown = static_cast<double>(toValue) * t + (1.0 - t) * static_cast<double>(fromValue);
  hud::SetText(label.get(), hud_text::Number(static_cast<std::int64_t>(static_cast<std::uint32_t>(shown))));
}

// The count starts from the previous target, even if the count towards it had not ended, and
// Refresh writes the first number without waiting for the next update.
void RingsBankWidget::SetValue(std::uint32_t value) {
  fromValue = toValue;
  toValue = value;
  elapsedMs = 0;
  hud::Show(root.get(), true);
  hud::Restart(root.get());
  hud::Restart(hide.get());
  Refresh();
}

void RingsBankWidget::Update(std::uint32_t ms) {
  // Time stands still while the bank is off screen or hidden, so the count resumes where it
  // stopped. The cap on the next line lets elapsedMs land exactly on durationMs, which marks the
  // count as done.
  if (!root || !root->IsOnScreen() || !root->IsVisible() || elapsedMs == durationMs) return;
  elapsedMs = std::min(elapsedMs + ms, durationMs);
  Refresh();
}

// ---- DualLabel

void DualLabel::Bind(const std::shared_ptr<WidgetContainer>& labelRoot) {
  root = labelRoot;
  value = hud::Find<LabelWidget>(root.get(), "txt_value");
  valueBoosted = hud::Find<LabelWidget>(root.get(), "txt_value_boosted");
}

// Both labels get the number, so Apply can switch between them without writing text; if either is
// missing, neither is written.
void DualLabel::SetNumber(std::uint32_t n) {
  if (!value || !valueBoosted) return;
  const kiv::String text = hud_text::Number(n);
  value->SetText(text);
  valueBoosted->SetText(text);
}

void DualLabel::SetActive(bool on) {
  active = on;
  Apply();
}

void DualLabel::SetBoosted(bool on) {
  boosted = on;
  Apply();
}

// At most one label shows, and none while inactive. The two flags are kept apart, so a boost set
// while inactive appears on activation.
void DualLabel::Apply() {
  hud::Show(value.get(), active && !boosted);
  hud::Show(valueBoosted.get(), active && boosted);
}
