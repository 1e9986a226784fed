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

  bool IsStarted() const { return started_; }
  std::uint64_t ElapsedMs() const { return elapsedMs_; }
  Character& Owner() const { return owner_; }

 private:
  Character& owner_;
  bool started_ = false;
  std::uint64_t elapsedMs_ = 0;
};
