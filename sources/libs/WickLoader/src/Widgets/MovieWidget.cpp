/*
 * Advances a sprite description over time, draws its current state and reports wraps and endings.
 * SetMovie derives the aspect that the size queries and the fitted drawing depend on; Update
 * compares the play position before and after the advance to decide which events to raise; Render
 * stores the fitted rectangle for the draw getters.
 */
#include "WickLoader/Widgets/MovieWidget.h"

#include <algorithm>
#include <cmath>

#include "WickLoader/GUIManager.h"
#include "core/FloatCompare.h"

namespace {

std::uint32_t LengthOf(const SpriteDesc& movie) {
  const SpriteMovie* m = movie.Movie();
  return m ? m->length : 1;
}

// After an advance: the end is reached when the bank is gone, never while looping, else at the
// last position.
bool AtEnd(const SpriteDesc& movie) {
  if (!movie.bank) return true;
  if (movie.loop) return false;
  // Positions count from 0, so a movie of length 10 ends at 9; a description without a movie
  // counts as length 1 and is at its end from 0 on.
  return movie.time >= LengthOf(movie) - 1;
}

bool SameCommand(const SpritePlayCommand& a, const SpritePlayCommand& b) {
  return a.kind == b.kind && a.bank == b.bank && a.movie == b.movie && a.loops == b.loops && a.frame == b.frame &&
         a.duration == b.duration;
}

// Equal descriptions with the same play settings: looping, pausing and the queue of plays.
bool SamePlay(const SpriteDesc& a, const SpriteDesc& b) {
  return a.Equals(b) && a.loop == b.loop && a.paused == b.paused &&
         std::equal(a.queue.begin(), a.queue.end(), b.queue.begin(), b.queue.end(), SameCommand);
}

}  // namespace

MovieWidget::MovieWidget() = default;

void MovieWidget::SetMovie(const SpriteDesc& movie) {
  if (SamePlay(movie_, movie)) return;
  movie_ = movie;
  float candidate = 1.0f;
  if (const SpriteMovie* m = movie_.Movie()) {
    // A rectangle stored in the movie takes precedence over measured bounds. A box of 64 by 32
    // gives aspect 2, and GetHeightForWidth(100) then returns 50.
    const SpriteRect box = m->hasRectangle
                               ? SpriteRect{m->rectangle[0], m->rectangle[1], m->rectangle[2], m->rectangle[3]}
                               : movie_.GetMovieBounds(SpriteTransform{});
    if (std::fabs(box.Height()) > kiv::kFloatEpsilon) candidate = box.Width() / box.Height();
  }
  if (candidate == aspect_) return;
  aspect_ = candidate;
  OnSizeLimitsChanged();
}

void MovieWidget::Update(std::uint32_t ms) {
  bool reachedEnd = false;
  if (!movie_.bank) {
    movie_.Advance(ms);
  } else if (movie_.loop) {
    movie_.Advance(ms);
    // True only if the advance dropped the bank, or cleared the loop flag with the time at the
    // last position.
    reachedEnd = AtEnd(movie_);
  } else {
    // Taken before the advance, so a movie that already rests at its end does not report it again
    // on each update.
    const bool restingAtEnd = movie_.time >= LengthOf(movie_) - 1;
    movie_.Advance(ms);
    reachedEnd = !restingAtEnd && AtEnd(movie_);
  }
  const bool wrapped = movie_.wrapped != 0;
  if (!wrapped && !reachedEnd) return;
  // A listener may drop the last owner of this widget.
  const std::shared_ptr<Widget> self = weak_from_this().lock();
  if (wrapped) OnLoop->Raise(self);
  if (reachedEnd) OnFinished->Raise(self);
}

void MovieWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  const GUIManager* gui = GUIManager::Instance();
  if (!gui || !movie_.bank) return;
  const Vec2 p = GetGlobalPosition();
  if (!keepAspectRatio) {
    gui->DrawSprite(painter, movie_, p, size_);
    return;
  }
  const AspectFit fit = AspectFit::Place(size_, aspect_, fitting, alignment);
  drawSize_ = fit.size;
  drawPosition_ = p + fit.offset;
  std::uint8_t clippingBefore = 0;
  if (clipImage) {
    // The clip rectangle is in pixels, hence the scale, while DrawSprite is given layout units. It
    // covers the widget's own rectangle, so a movie placed larger than that is cut at the edges.
    const float k = gui->pixelScale;
    clippingBefore = PushClip(painter, p * k, (p + size_) * k);
  }
  gui->DrawSprite(painter, movie_, drawPosition_, drawSize_);
  if (clipImage) PopClip(painter, clippingBefore);
}

std::shared_ptr<Widget> MovieWidget::Clone() const {
  auto copy = std::make_shared<MovieWidget>();
  copy->CopyBase(*this);
  copy->movie_ = movie_;
  copy->aspect_ = aspect_;
  copy->drawSize_ = drawSize_;
  copy->drawPosition_ = drawPosition_;
  copy->keepAspectRatio = keepAspectRatio;
  copy->clipImage = clipImage;
  copy->fitting = fitting;
  copy->alignment = alignment;
  return copy;
}

float MovieWidget::GetWidthForHeight(float height) { return aspect_ * height; }

float MovieWidget::GetHeightForWidth(float width) { return aspect_ == 0.0f ? 0.0f : width / aspect_; }
