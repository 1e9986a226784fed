/*
 * Routes touches to the widget that captured them or to the last root, and turns layout units into
 * pixels for drawing. Dispatch first records the touch in tracks_, then tries its capturer, then
 * the tree, and at last stores a new capture in captures_. Handlers may call back into the
 * manager, so the root list is copied before it is walked, and captures leave the map before their
 * Cancel is sent.
 */
#include "WickLoader/GUIManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "WickLoader/SpriteRenderer.h"
#include "WickLoader/Widgets/Widget.h"
#include "text/LocalizationManager.h"
#include "video/Painter.h"

namespace {

GUIManager* g_instance = nullptr;

bool EndsTouch(PointerPhase phase) { return phase == PointerPhase::Up || phase == PointerPhase::Cancel; }

}  // namespace

GUIManager::GUIManager() { g_instance = this; }

GUIManager::~GUIManager() {
  // A newer manager may have taken the pointer, and the end of an older one must not clear it.
  if (g_instance == this) g_instance = nullptr;
}

GUIManager* GUIManager::Instance() { return g_instance; }

kiv::Locale GUIManager::CurrentLocale() {
  const kiv::LocalizationManager* localization = kiv::LocalizationManager::Instance();
  return localization ? localization->CurrentLocale().Normalized() : kiv::kUnsetLocale.Normalized();
}

bool GUIManager::IsRightToLeftLanguage() { return CurrentLocale().language == kiv::Locale::Pack2("ar"); }

// The parameter owns a reference of its own, so a widget that is already a root survives the clear
// when it is passed again.
void GUIManager::SetRoot(std::shared_ptr<Widget> root) {
  roots_.clear();
  roots_.push_back(std::move(root));
}

void GUIManager::AddRoot(std::shared_ptr<Widget> root) { roots_.push_back(std::move(root)); }

float GUIManager::ScaleForDisplay(float width, float height) {
  // Written as a negated comparison so that NaN also gets the default scale.
  if (!(width > 0.0f) || !(height > 0.0f)) return kDefaultPixelScale;
  // The smaller ratio wins: 1280 x 960 gives min(8, 10.67) = 8, and FitToDisplay then makes the
  // scene 160 x 120.
  return std::min(width / kReferenceWidth, height / kReferenceHeight);
}

bool GUIManager::FitToDisplay(float width, float height) {
  const float scale = ScaleForDisplay(width, height);
  const Vec2 size = Vec2{width > 0.0f ? width : 0.0f, height > 0.0f ? height : 0.0f} * (1.0f / scale);
  const bool changed = scale != pixelScale || size.x != screenSize.x || size.y != screenSize.y;
  pixelScale = scale;
  screenSize = size;
  visibleRect = {0.0f, 0.0f, size.x, size.y};
  return changed;
}

void GUIManager::SetDefaultStyles(const TextStyle& style) { defaultTextStyle = style; }

void GUIManager::Update(std::uint32_t ms) {
  // A root's update may replace the roots; the ones being updated stay alive meanwhile.
  const std::vector<std::shared_ptr<Widget>> roots = roots_;
  for (const std::shared_ptr<Widget>& root : roots) {
    if (root) root->Update(ms);
  }
}

void GUIManager::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  const std::vector<std::shared_ptr<Widget>> roots = roots_;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const std::shared_ptr<Widget>& root = roots[i];
    if (!root) continue;
    root->Render(painter, ms);
    if (i + 1 < roots.size()) FillColourRect(painter, {0, 0}, root->GetSize() * pixelScale, kRootVeilColour);
  }
}

void GUIManager::FillColourRect(kiv::video::Painter& painter, Vec2 p0, Vec2 p1, std::uint32_t colour) const {
  painter.SetMaterial(primitiveMaterial);
  painter.FillRect(kiv::video::PainterVertex{p0.x, p0.y, 0, 0, 0, colour, kColourQuadMode},
                   kiv::video::PainterVertex{p1.x, p1.y, 0, 0, 0, colour, kColourQuadMode});
}

void GUIManager::HandlePointerEvent(const PointerEvent& event) { Dispatch(event); }

void GUIManager::ReportUnclaimed(const PointerEvent& event) const {
  if (!unclaimedTouch) return;
  // A copy: the handler may change the manager's tables meanwhile.
  const std::function<void(const PointerEvent&)> report = unclaimedTouch;
  report(event);
}

void GUIManager::Dispatch(PointerEvent passed) {
  if (roots_.empty()) {
    ReportUnclaimed(passed);
    return;
  }
  PointerEvent e = passed;
  e.exclusive = 0;

  // The touch's other positions and its movement come from its previous event.
  if (const auto track = tracks_.find(e.id); track != tracks_.end()) {
    const PointerEvent& previous = track->second;
    for (int k = 0; k < 4; ++k) e.positions[k] = previous.positions[k];
    e.Position() = passed.Position();
    // With Down at (10, 10) and then Move at (14, 10), the Down slot stays (10, 10), the Move slot
    // becomes (14, 10) and delta is (4, 0).
    e.delta = e.Position() - previous.Position();
  }
  if (EndsTouch(e.phase)) {
    tracks_.erase(e.id);
  } else {
    // Only the positions of a track are read again; it does not keep the skipped widget alive.
    PointerEvent& track = tracks_[e.id];
    track = e;
    track.skip.reset();
  }

  if (const auto entry = captures_.find(e.id); entry != captures_.end()) {
    // The locked pointer keeps the capturer alive through its handler, even if that removes it
    // from the tree.
    const std::shared_ptr<Widget> holder = entry->second.widget.lock();
    if (!holder) {
      // The capturer is gone, so the event goes on below to the tree like an uncaptured one.
      captures_.erase(entry);
    } else {
      PointerEvent r = e;
      r.capture = holder;
      r.exclusive = 0;
      holder->HandlePointerEvent(r);
      // The handler works on r by reference, and clearing r.capture there is how it lets go. From
      // here the entry is looked up by id, since the handler may have changed captures_.
      if (!r.IsCaptured()) {
        // Released: the event goes through the tree as a new one, without the former capturer.
        captures_.erase(e.id);
        r.skip = holder;
        // The entry is already erased, so the nested call takes the tree path instead of coming
        // back to the same holder.
        Dispatch(r);
      }
      if (EndsTouch(e.phase)) captures_.erase(e.id);
      return;
    }
  }

  const std::shared_ptr<Widget> root = roots_.back();
  // This touch has no entry left here, so an exclusive one belongs to another touch, and the event
  // is dropped without a report.
  for (const auto& [id, capture] : captures_) {
    if (capture.exclusive) return;
  }
  if (root && root->GetEnabledFlag() && root->IsVisible()) root->HandlePointerEvent(e);

  const std::shared_ptr<Widget> capturer = e.capture.lock();
  if (!capturer) {
    ReportUnclaimed(e);
    return;
  }
  CaptureEntry& entry = captures_[e.id];
  entry.event = passed;
  entry.widget = capturer;
  entry.exclusive = e.exclusive;
  if (!e.exclusive) return;
  // An exclusive capture ends the others that are not exclusive.
  std::vector<CaptureEntry> ended;
  // Collected first and cancelled after the loop, because a handler that changes captures_ would
  // break the iteration.
  for (auto it = captures_.begin(); it != captures_.end();) {
    if (it->first != e.id && !it->second.exclusive) {
      ended.push_back(std::move(it->second));
      it = captures_.erase(it);
    } else {
      ++it;
    }
  }
  for (const CaptureEntry& other : ended) SendCancel(other);
}

void GUIManager::SendCancel(const CaptureEntry& entry) {
  const std::shared_ptr<Widget> holder = entry.widget.lock();
  if (!holder) return;
  PointerEvent cancel = entry.event;
  cancel.phase = PointerPhase::Cancel;
  cancel.capture = holder;
  cancel.exclusive = 0;
  holder->HandlePointerEvent(cancel);
}

void GUIManager::CancelAllPointers() {
  std::map<std::uint32_t, CaptureEntry> ended;
  // The map is emptied before the first handler runs, so a capture begun by a handler is kept and
  // the loop is not disturbed.
  ended.swap(captures_);
  for (const auto& [id, entry] : ended) SendCancel(entry);
}

void GUIManager::DrawSprite(kiv::video::Painter& painter, SpriteDesc& description, Vec2 position, Vec2 size) const {
  if (!description.bank) return;
  description.pivotFactor = 1.0f;
  RenderSpriteFrame(description, painter, position * pixelScale, size * pixelScale);
}

void GUIManager::RenderSpriteFrame(SpriteDesc& description, kiv::video::Painter& painter, Vec2 position, Vec2 size) {
  const SpriteMovie* movie = description.Movie();
  if (!movie) return;
  const bool own = movie->hasRectangle != 0;
  const SpriteRect source = description.GetSourceRect();
  // The fit scale of an empty (or NaN) source would not be finite.
  if (!(std::fabs(source.Width()) > 0.0f) || !(std::fabs(source.Height()) > 0.0f)) return;
  SpriteTransform fit = SpriteTransform::Scale(size.x / source.Width(), size.y / source.Height());
  if (own) {
    // Moves the scaled source onto the target: with minX 10, width 50 and size.x 100 the scale is
    // 2 and tx is position.x - 20, which puts the left edge at position.x.
    fit.tx = position.x - fit.a * source.minX;
    fit.ty = position.y - fit.d * source.minY;
  } else {
    // Pivot offsets are pixels whatever the scale, so the frame is measured again scaled.
    const SpriteRect scaled = description.GetFrameBounds(description.time, fit);
    fit.tx = position.x - scaled.minX;
    fit.ty = position.y - scaled.minY;
  }
  SpriteRenderer::Draw(description, painter, fit);
}
