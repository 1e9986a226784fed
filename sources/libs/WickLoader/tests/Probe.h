#pragma once
// A leaf widget for the GUI tests: it logs the touches it receives, captures them as told, counts
// updates, draws itself as a filled rectangle of its colour (none when the colour is 0) and
// answers the measure queries with a natural size plus a share of the length asked for.
#include <cstdint>
#include <memory>
#include <string>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/Widget.h"
#include "core/KivString.h"
#include "video/Painter.h"

namespace wick_test {

class Probe : public Widget {
 public:
  enum class OnDown { Ignore, Capture, CaptureExclusively };

  Probe() = default;
  explicit Probe(const char* name, std::string* log = nullptr) : log_(log) { SetName(kiv::String(name)); }

  static std::shared_ptr<Probe> Make(const char* name, Vec2 position, Vec2 size, std::string* log = nullptr) {
    auto p = std::make_shared<Probe>(name, log);
    p->SetPosition(position);
    p->SetSize(size);
    return p;
  }

  // Logs "name <phase letter><id>", with the movement for Move: "left M1(2,3)".
  void HandlePointerEvent(PointerEvent& e) override {
    if (e.skip.get() == this) return;
    if (onlyInside && e.phase == PointerPhase::Down && !HitTest(e.Position())) return;
    ++touches;
    if (log_) {
      static const char kLetters[] = "DMUC";
      std::string entry =
          std::string(GetName().CStr()) + " " + kLetters[static_cast<int>(e.phase)] + std::to_string(e.id);
      if (e.phase == PointerPhase::Move) {
        entry += "(" + Number(e.delta.x) + "," + Number(e.delta.y) + ")";
      }
      if (!log_->empty()) *log_ += " ";
      *log_ += entry;
    }
    const std::shared_ptr<Widget> self = weak_from_this().lock();
    if (e.phase == PointerPhase::Down && onDown != OnDown::Ignore) {
      e.capture = self;
      if (onDown == OnDown::CaptureExclusively) e.exclusive = 1;
    }
    if (e.phase == PointerPhase::Move && captureMoves) e.capture = self;
    if (e.phase == PointerPhase::Move && releaseOnMove && e.capture.lock() == self) e.capture.reset();
  }
  void Update(std::uint32_t) override { ++updates; }
  void Render(kiv::video::Painter& painter, std::uint32_t) override {
    ++renders;
    const GUIManager* gui = GUIManager::Instance();
    if (!colour || !gui) return;
    const Vec2 g = GetGlobalPosition();
    gui->FillColourRect(painter, g * gui->pixelScale, (g + GetSize()) * gui->pixelScale, colour);
  }
  std::shared_ptr<Widget> Clone() const override {
    auto copy = std::make_shared<Probe>();
    copy->CopyBase(*this);
    copy->colour = colour;
    copy->contentMin = contentMin;
    copy->natural = natural;
    copy->widthPerHeight = widthPerHeight;
    copy->heightPerWidth = heightPerWidth;
    return copy;
  }
  Vec2 GetContentMinSize() const override { return contentMin; }
  // Measures of a simple content: natural.x + widthPerHeight x height, and the mirror.
  float GetWidthForHeight(float height) override { return natural.x + widthPerHeight * height; }
  float GetHeightForWidth(float width) override { return natural.y + heightPerWidth * width; }

  OnDown onDown = OnDown::Ignore;
  bool captureMoves = false;
  // Ignores a Down outside its rectangle, as a button does.
  bool onlyInside = false;
  bool releaseOnMove = false;
  std::uint32_t colour = 0;  // 0xAARRGGBB
  Vec2 contentMin;
  Vec2 natural;
  float widthPerHeight = 0.0f, heightPerWidth = 0.0f;
  int touches = 0, updates = 0, renders = 0;

 private:
  static std::string Number(float v) {
    const int whole = static_cast<int>(v);
    return static_cast<float>(whole) == v ? std::to_string(whole) : std::to_string(v);
  }

  std::string* log_ = nullptr;
};

}  // namespace wick_test
