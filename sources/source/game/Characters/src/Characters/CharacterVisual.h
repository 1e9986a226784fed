#pragma once
// CharacterVisual: the animated model of the main character. For now its clock and life cycle: the
// model, its state set and drawing come with the actor state sets.
#include <cstdint>

class Character;
namespace kiv::scene {
class Model;
}

class CharacterVisual {
 public:
  explicit CharacterVisual(Character& owner) : owner_(owner) {}
  CharacterVisual(const CharacterVisual&) = delete;
  CharacterVisual& operator=(const CharacterVisual&) = delete;

  void Start() { started_ = true; }
  // Advances the visual by the frame's scaled milliseconds.
  void Update(std::uint32_t ms) { elapsedMs_ += ms; }
  void Render() {}
  void RenderShadow() {}
  // The model whose nodes the character looks up; none yet.
  kiv::scene::Model* GetModel() const { return nullptr; }

  // The actor state label gameplay asks for ("run" 2, "fast_run" 5, "dash" 9...).
  void SetActorState(std::int32_t label) { actorState_ = label; }
  std::int32_t GetActorState() const { return actorState_; }
  // The animation player's playback speed, 16.16 fixed point; a model without a player gets one
  // with its defaults (speed 1.0) when asked.
  bool HasAnimationPlayer() const { return hasPlayer_; }
  void MakeAnimationPlayer() {
    if (!hasPlayer_) playbackSpeed_ = 65536;
    hasPlayer_ = true;
  }
  std::int32_t GetPlaybackSpeed() const { return playbackSpeed_; }
  void SetPlaybackSpeed(std::int32_t speed) { playbackSpeed_ = speed; }

  bool IsStarted() const { return started_; }
  std::uint64_t ElapsedMs() const { return elapsedMs_; }
  Character& Owner() const { return owner_; }

 private:
  Character& owner_;
  bool started_ = false;
  std::uint64_t elapsedMs_ = 0;
  std::int32_t actorState_ = 0;
  bool hasPlayer_ = false;
  std::int32_t playbackSpeed_ = 65536;
};
