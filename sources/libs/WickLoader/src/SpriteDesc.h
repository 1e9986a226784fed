#pragma once
// SpriteDesc: what a widget holds to show a sprite: a movie of a bank with its play position,
// tint, looping and an optional queue of plays. Widgets advance it once per update with the
// frame's milliseconds; the sprite renderer draws its current frame.
#include <cstdint>
#include <deque>
#include <memory>

#include "WickLoader/SpriteBank.h"
#include "WickLoader/Vec2.h"
#include "video/technique/Material.h"

// A 2-D affine transform: a point (x, y) goes to (a x + c y + tx, b x + d y + ty); (a, b) and
// (c, d) are the images of the unit axes.
struct SpriteTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static SpriteTransform Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // This transform applied after `inner`.
  SpriteTransform operator*(const SpriteTransform& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool operator==(const SpriteTransform&) const = default;
};

struct SpritePlayCommand {
  static constexpr std::uint32_t kPlay = 0, kHoldFrame = 1;

  std::uint32_t kind = kPlay;
  std::shared_ptr<SpriteBank> bank;
  std::uint32_t movie = 0;
  std::uint32_t loops = 0;     // kPlay: 0 = endless
  std::uint32_t frame = 0;     // kHoldFrame: frames at 30 per second
  std::uint32_t duration = 0;  // kHoldFrame: milliseconds, 0 = endless
};

class SpriteDesc {
 public:
  // What a movie without layers measures.
  static constexpr SpriteRect kEmptyBounds{-1, -1, 1, 1};

  // Same bank object, equal materials, movie index, time, colour and pivot factor.
  bool Equals(const SpriteDesc& other) const;

  // Moves the play position on by ms (see the definition for the queue and the wrap rules).
  void Advance(std::uint32_t ms);

  // The movie shown (null without a bank or with a movie index outside the bank).
  SpriteMovie* Movie() const { return bank ? bank->Movie(movie) : nullptr; }
  // The union of the layers' outer boxes at time t under the transform (pivots fully applied);
  // kEmptyBounds when no layer shows a module.
  SpriteRect GetFrameBounds(std::uint32_t t, const SpriteTransform& transform) const;
  // The union of the frame bounds over every millisecond of the movie; kEmptyBounds without a
  // movie or layers. Under the identity transform it is measured once per bank movie and kept in
  // the movie (widgets ask for it on every new description).
  SpriteRect GetMovieBounds(const SpriteTransform& transform) const;
  // The rectangle a drawing fits into its target: the movie's own rectangle when it has one, else
  // the current frame's bounds. Its size is the sprite's natural size.
  SpriteRect GetSourceRect() const;

  kiv::video::Material material;
  std::shared_ptr<SpriteBank> bank;  // null: nothing is drawn and nothing advances
  std::uint32_t movie = 0;
  std::uint32_t time = 0;              // milliseconds
  std::uint32_t colour = 0xFFFFFFFFu;  // tint, 0xAARRGGBB
  std::uint8_t loop = 1;
  std::uint8_t wrapped = 0;  // set by the advance that wrapped around
  std::uint8_t paused = 0;
  float pivotFactor = 1.0f;             // how much of each layer's pivot offset is applied
  std::deque<SpritePlayCommand> queue;  // first = current
  std::uint32_t queueElapsed = 0;       // milliseconds spent in the current command

 private:
  void RunQueue(std::uint32_t ms);
};
