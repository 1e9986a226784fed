#pragma once
// MovieWidget: plays a sprite movie inside its rectangle (an animated icon, a portrait, a looping
// effect). Each update advances the movie by the elapsed time; drawing shows the current frame,
// stretched to the rectangle or, keeping the movie's aspect ratio, fitted inside it or filling it
// with an alignment, optionally clipped to the rectangle.
//
// OnLoop is raised on every update in which a looping movie wraps; OnFinished on the update in
// which a non-looping movie arrives at its last position (not again while it rests there), or in
// which a queue of plays leaves the widget without a bank.
#include <cstdint>
#include <memory>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/AspectFit.h"
#include "WickLoader/Widgets/Widget.h"

class MovieWidget : public Widget {
  DECLARE_TYPE_IDENTITY(MovieWidget, "MovieWidget", Widget)

 public:
  using Event = WidgetEvent<std::shared_ptr<Widget>>;
  MovieWidget();

  // Takes a copy of the description (play state and queue included) unless the one held is equal
  // and plays alike (looping, pausing, queued plays); the aspect is then measured again, and a
  // change of it asks for layout.
  void SetMovie(const SpriteDesc& movie);
  const SpriteDesc& GetMovie() const { return movie_; }
  SpriteDesc& GetMovie() { return movie_; }
  // Width / height of the movie's box: 0 until a movie is set, 1 for a description without bank
  // or a box without height.
  float GetAspect() const { return aspect_; }
  // Where the last draw that kept the aspect put the movie, in layout units.
  Vec2 GetDrawPosition() const { return drawPosition_; }
  Vec2 GetDrawSize() const { return drawSize_; }

  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // A copy with the settings, the description and its play state; its events have no listeners.
  std::shared_ptr<Widget> Clone() const override;
  float GetWidthForHeight(float height) override;
  float GetHeightForWidth(float width) override;

  const std::shared_ptr<Event> OnFinished = std::make_shared<Event>();
  const std::shared_ptr<Event> OnLoop = std::make_shared<Event>();

  std::uint8_t keepAspectRatio = 1;             // "KeepAspectRatio"
  std::uint8_t clipImage = 0;                   // "ClipImage"
  std::int32_t fitting = AspectFit::kFit;       // "Fitting"
  std::int32_t alignment = AspectFit::kCenter;  // "Alignment"

 private:
  SpriteDesc movie_;
  float aspect_ = 0.0f;
  Vec2 drawSize_;
  Vec2 drawPosition_;
};
