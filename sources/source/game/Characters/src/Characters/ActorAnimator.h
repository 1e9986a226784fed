#pragma once
// ActorAnimator: the animation state machine of an animated actor (the main character and its
// tail, buddies and their clones, bosses). It runs the states of a shared ActorStateSet over a
// model: gameplay requests a state label, the animator enters the first state that carries it and
// from there follows the data on its own: clip ends, loop segments, automatic transitions on its
// variables, random transitions and random-choice states. Each state plays the sounds of its event
// markers as its clip passes them, and stops them when it is left unless they are marked " NoStop".
//
// Without a model the animator still tracks its states (label requests enter them, nothing plays
// and the per-frame step does nothing), so logic runs need no model files.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Characters/ActorState.h"
#include "Characters/ActorStateSet.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "pell.h"

namespace kiv::scene {
class Model;
}

class ActorAnimator {
 public:
  // The entry and initial state used when Init gets no set name.
  static const kiv::String kDefaultSet;    // "character_male"
  static const kiv::String kDefaultState;  // "idle"

  ActorAnimator();
  // Stops the state's sounds and empties the process-wide set cache.
  ~ActorAnimator();
  ActorAnimator(const ActorAnimator&) = delete;
  ActorAnimator& operator=(const ActorAnimator&) = delete;

  // Binds the model (not owned; may be null), adds the set of that name (the default set and state
  // without one) and enters the initial state. The name of the animator is not kept.
  void Init(kiv::scene::Model* model, const kiv::String& setName, const kiv::String& initialState,
            const char* animatorName = nullptr);
  // Adds the entry of that name unless a set of that name is there already; a name the state-set
  // data lacks adds nothing.
  void AddStateSet(const kiv::String& setName);
  // Enters the state at the index of the current set (through random-choice states); true when a
  // clip was started.
  bool EnterState(std::int32_t index);
  // Records the label and enters the first state that carries it; a label without a state changes
  // nothing else.
  void RequestLabel(std::uint8_t label);
  // The per-frame step: clip ends, loop segments, automatic transitions, state sounds. Call it
  // once per frame before advancing the model's animation.
  void Update(std::uint32_t ms);
  // The frame of the model's primary player (one is made, at frame 0, when the model has none).
  std::int32_t GetFrame();

  // Whether all (or any, as the transition says) of its conditions hold; true without conditions.
  bool CheckConditions(const StateEntryRecord& transition) const;
  // The state reached from a state through the automatic transitions that apply at the current
  // frame, at most as many steps as the set has states.
  std::int32_t FollowAutoTransitions(std::int32_t from);
  void PlayStateSounds();
  void StopSounds();

  // Variables read by the conditions: 0 compares as a float, 1 as a signed integer.
  void SetFloatVariable(std::int32_t id, float value);
  void SetIntVariable(std::int32_t id, std::int32_t value);

  ActorStateSet* CurrentSet() const {
    return currentSet >= 0 && static_cast<std::size_t>(currentSet) < sets.size() ? sets[currentSet].get() : nullptr;
  }
  kiv::scene::Model* GetModel() const { return model; }

  // Called with (previous state, new state) each time a state is entered.
  kiv::Signal<ActorState*, ActorState*> stateChanged;
  std::vector<std::shared_ptr<ActorStateSet>> sets;
  std::int32_t currentSet = 0;
  std::int32_t currentIndex = -1;
  ActorState* current = nullptr;
  kiv::scene::Model* model = nullptr;
  std::vector<ActorState*> choiceStack;
  std::uint8_t requestedLabel = ActorState::kIdleLabel;
  std::map<std::int32_t, std::uint32_t> variables;
  struct SoundMemo {
    std::int32_t set = -1;
    std::int32_t state = -1;
    std::int32_t frame = -2;
  } soundMemo;
  std::vector<pell::EmitterHandle> startedSounds;
  std::vector<pell::EmitterHandle> stopOnExit;

 private:
  // The end of a state: a random transition, else the choice states on the way back, else the
  // first idle state.
  void Finish(ActorState* state);
};
