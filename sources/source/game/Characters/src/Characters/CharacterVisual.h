#pragma once
// CharacterVisual: the animated model of the main character. It loads the definition's model (and
// the optional tail model hung on a node of it), runs their animators, places them at the
// character every frame and hands them to the level's main and shadow passes. Gameplay asks it for
// state labels ("run" 2, "fast_run" 5, "dash" 9...); the animator picks the states.
//
// A character without a model (none named, or its file missing) still tracks its labels through
// the animator's states; nothing is drawn or advanced.
#include <cstdint>
#include <memory>

#include "Characters/ActorAnimator.h"
#include "core/TypeIdentity.h"

class Character;
class MaterialEntity;
namespace kiv::scene {
class Model;
class Node;
}  // namespace kiv::scene

class CharacterVisual {
  DECLARE_ROOT_TYPE_IDENTITY(CharacterVisual, "CharacterVisual")
 public:
  // The initial state of the character's and the tail's animators.
  static const kiv::String kEntryPoint;  // "Entry Point"

  explicit CharacterVisual(Character& owner);
  // Gives the models back to the model loader.
  virtual ~CharacterVisual();
  CharacterVisual(const CharacterVisual&) = delete;
  CharacterVisual& operator=(const CharacterVisual&) = delete;

  // Loads the models and starts the animators; every other operation does nothing before it.
  virtual void Start();
  // Advances the visual by the frame's scaled milliseconds.
  virtual void Update(std::uint32_t ms);
  // The model (and the tail) into the level's main pass, with the definition's materials.
  virtual void Render();
  // The shadow material on the model (and the tail), which go into the "shadowmap" pass.
  virtual void RenderShadow();
  virtual void SetCastShadow(bool on) { castShadow = on; }
  // The label gameplay last asked for, and the current state's; both 0 before Start.
  virtual std::int32_t GetRequestedLabel() const;
  virtual std::int32_t GetStateLabel() const;
  // Asks the animator (and the tail's) for the first state with the label.
  virtual void SetStateLabel(std::int32_t label);
  virtual std::shared_ptr<kiv::scene::Model> GetModel() const { return model; }

  // The model's primary animation player: whether there is one, making one (speed 1.0), and its
  // playback speed in 16.16 fixed point. Without a model the speed is kept here.
  bool HasAnimationPlayer() const;
  void MakeAnimationPlayer();
  std::int32_t GetPlaybackSpeed() const;
  void SetPlaybackSpeed(std::int32_t speed);

  bool IsStarted() const { return loaded; }
  Character& Owner() const { return owner; }

  bool loaded = false;
  Character& owner;
  ActorAnimator animator;
  std::shared_ptr<kiv::scene::Model> model;
  float offset[3] = {0, 0, 0};
  bool hasTail = false;
  std::shared_ptr<kiv::scene::Model> tailModel;
  kiv::scene::Node* tailDummy = nullptr;
  ActorAnimator tailAnimator;
  MaterialEntity* materialOverride = nullptr;
  bool castShadow = true;

 private:
  static std::shared_ptr<kiv::scene::Model> LoadCharacterModel(const kiv::String& name);
  void PutMaterials(kiv::scene::Model* target, bool useOverride) const;

  std::uint64_t elapsedMs_ = 0;
  bool hasPlayer_ = false;
  std::uint32_t shadowFeature_ = 0;
  std::int32_t playbackSpeed_ = 65536;
};
