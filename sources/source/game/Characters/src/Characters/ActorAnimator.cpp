/*
 * Drives a model's primary player from the states of the current set. Init loads a set, reads its
 * clips ahead and enters the first state; from then on EnterState is the one place where current
 * and currentIndex move, whether the cause is a label request, a clip end or an automatic
 * transition. Update handles the player's wrap flag first, then the loop segment, then automatic
 * transitions and last the sounds. EnterState and Finish share choiceStack, which remembers the
 * random-choice states passed on the way.
 */
#include "Characters/ActorAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Anim/StateSetLibrary.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "scene/AnimPlayer.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"

const kiv::String ActorAnimator::kDefaultSet("character_male");
const kiv::String ActorAnimator::kDefaultState("idle");

namespace {

const kiv::String kNoSound("none");

// Comparison codes of a condition.
enum Comparison : std::uint8_t { kEqual = 0, kGreater = 1, kLess = 2, kNotEqual = 3 };

// Floats are compared exactly, without tolerance. An unknown comparison code never holds, not even
// for equal values.
template <class T>
bool Compare(T variable, std::uint8_t comparison, T value) {
  switch (comparison) {
    case kEqual:
      return variable == value;
    case kGreater:
      return variable > value;
    case kLess:
      return variable < value;
    case kNotEqual:
      return variable != value;
    default:
      return false;
  }
}

float AsFloat(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

ActorAnimator::ActorAnimator() = default;

ActorAnimator::~ActorAnimator() {
  StopSounds();
  // Sets stay alive while other animators hold them; the next Acquire of an entry builds anew.
  ActorStateSet::ClearCache();
}

void ActorAnimator::Init(kiv::scene::Model* boundModel, const kiv::String& setName, const kiv::String& initialState,
                         const char* /*animatorName*/) {
  model = boundModel;
  currentSet = 0;
  currentIndex = -1;
  current = nullptr;
  ActorState* initial = nullptr;
  if (!setName.IsEmpty()) {
    AddStateSet(setName);
    if (ActorStateSet* set = CurrentSet()) initial = set->FindState(initialState);
  } else {
    AddStateSet(kDefaultSet);
    if (ActorStateSet* set = CurrentSet()) initial = set->FindState(kDefaultState);
    requestedLabel = ActorState::kIdleLabel;
  }
  // Every clip of the set is read now, so state changes during a run only look them up.
  if (ActorStateSet* set = CurrentSet()) {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(set->stateCount); ++i) {
      const ActorState* state = set->GetState(i);
      const kiv::String clip = state ? state->GetClipName(0) : kiv::String();
      if (!clip.IsEmpty()) kiv::anim::AnimationCache::Instance().Get(clip);
    }
  }
  // Without a model the initial state is still entered: its label is tracked, nothing plays.
  if (initial) EnterState(initial->index);
}

void ActorAnimator::AddStateSet(const kiv::String& setName) {
  for (const std::shared_ptr<ActorStateSet>& set : sets) {
    if (set->name == setName) return;
  }
  StateSetLibrary* library = StateSetLibrary::Instance();
  if (!library) return;
  const std::int32_t entry = library->FindSetIndex(setName);
  if (entry < 0) return;
  if (std::shared_ptr<ActorStateSet> set = ActorStateSet::Acquire(&library->sets[static_cast<std::size_t>(entry)]))
    sets.push_back(std::move(set));
}

bool ActorAnimator::EnterState(std::int32_t index) {
  ActorStateSet* set = CurrentSet();
  if (!set) return false;
  // Random-choice states lead to other states; a chain of them that comes back on itself is cut
  // after as many steps as the set has states.
  for (std::uint32_t steps = 0; index >= 0 && steps <= set->stateCount; ++steps) {
    // With 3 states the loop makes at most 4 passes: up to 3 hops through choice states and one to
    // enter the state reached.
    ActorState* state = index == currentIndex ? current : set->GetState(index);
    if (!state) return false;
    if (state->IsRandomChoice()) {
      ActorState* choice = state->PickSubState(*set);
      if (!choice) return false;
      // The stack holds a choice state at most once: with A, B and C on it, passing A again leaves
      // only A. Finish walks back through it.
      auto onStack = std::find(choiceStack.begin(), choiceStack.end(), state);
      if (onStack != choiceStack.end())
        choiceStack.erase(onStack + 1, choiceStack.end());
      else
        choiceStack.push_back(state);
      index = choice->index;
      continue;
    }

    StopSounds();
    // Emitted before current is reassigned, so a listener that reads current still sees the state
    // being left.
    stateChanged.Emit(current, state);
    const kiv::String clip = state->GetClipName(0);
    if (clip.IsEmpty()) return false;

    const bool reentered = index == currentIndex;
    current = state;
    currentIndex = index;
    if (!model) return false;

    std::shared_ptr<kiv::anim::Animation> animation = kiv::anim::AnimationCache::Instance().Get(clip);
    std::int32_t blend = 0;
    // A blendTime of 8 sets the cross-fade flag and passes 8 on; 0 and negative values both clear
    // the flag and pass 0. Re-entering the same state restarts its clip without a blend.
    if (state->blendTime >= 0 && !reentered) {
      blend = state->blendTime;
      if (blend != 0)
        model->options |= kiv::scene::Model::kCrossFade;
      else
        model->options &= static_cast<std::uint8_t>(~kiv::scene::Model::kCrossFade);
    } else {
      model->options &= static_cast<std::uint8_t>(~kiv::scene::Model::kCrossFade);
    }
    model->PlayAnimation(std::move(animation), blend);
    kiv::scene::AnimPlayer& player = model->PrimaryPlayer();
    player.looping = state->loops ? 1 : 0;
    // The player's speed is an integer in which 65536 means 1.0, rounded to nearest: an AnimSpeed
    // of 75 gives 0.75 and so 49152.
    player.speed = static_cast<std::int32_t>(std::floor(state->speed * 65536.0f + 0.5f));
    if (state->firstFrame >= 0 && state->endFrame >= 0) {
      player.startFrame = state->firstFrame;
      player.endFrame = state->endFrame;
      player.SetFrame(state->firstFrame);
    }
    if (model->primary) model->Update();
    PlayStateSounds();
    return true;
  }
  return false;
}

void ActorAnimator::RequestLabel(std::uint8_t label) {
  requestedLabel = label;
  const ActorStateSet* set = CurrentSet();
  if (!set) return;
  const std::int32_t first = set->FirstByLabel(label);
  // Requesting the label of the current state restarts its clip, and a random-choice state draws
  // again, so a repeated request is not harmless.
  if (first >= 0) EnterState(first);
}

void ActorAnimator::Update(std::uint32_t /*ms*/) {
  if (!model) return;
  if (current) {
    kiv::scene::AnimPlayer& player = model->PrimaryPlayer();
    const bool cycleEnded = player.wrapped != 0;
    if (cycleEnded) {
      player.wrapped = 0;
      // A looping state with loopCount 0 does not finish by itself; it is left through an
      // automatic transition or a request.
      const bool finishes = !current->loops || (current->loopCount >= 1 && player.loops >= current->loopCount);
      if (finishes) Finish(current);
    } else if (current->loopStart >= 0 && player.looping && player.startFrame != current->loopStart &&
               player.frame > current->loopStart) {
      // The clip has reached its loop segment: from now on only the segment repeats.
      player.startFrame = current->loopStart;
      // With a clip of frames 0 to 60 and a segment of 20 to 40, the range becomes 20 to 40 once
      // the frame passes 20. startFrame then equals loopStart, which keeps this branch from
      // running again.
      player.endFrame = current->loopEnd;
      if (current->loopCount >= 1) player.loops = current->loopCount;
    }
    if (current) {
      // Finish may have changed the state, so the chain starts from the new currentIndex. Only its
      // last state is entered: those in between play nothing and emit no signal.
      const std::int32_t reached = FollowAutoTransitions(currentIndex);
      if (reached != currentIndex) EnterState(reached);
    }
  }
  // EnterState may have played this step already; soundMemo then makes this call do nothing.
  PlayStateSounds();
}

void ActorAnimator::Finish(ActorState* state) {
  ActorStateSet* set = CurrentSet();
  if (!set) return;
  while (state) {
    // If choice state A picked B and B ends without a random transition, A is popped and its own
    // random transitions are tried, then those of the choice states below it.
    const std::int32_t target = state->PickRandomTransition(*set);
    if (target >= 0) {
      EnterState(target);
      return;
    }
    if (choiceStack.empty()) break;
    state = choiceStack.back();
    choiceStack.pop_back();
  }
  // Automatic transitions that already apply to idle are followed first, so idle is not entered
  // just to be left. Without an idle state RequestLabel only records the label and current stays.
  const std::int32_t idle = set->FirstByLabel(ActorState::kIdleLabel);
  if (idle >= 0)
    EnterState(FollowAutoTransitions(idle));
  else
    RequestLabel(ActorState::kIdleLabel);
}

std::int32_t ActorAnimator::GetFrame() {
  if (!model) return 0;
  return model->PrimaryPlayer().frame;
}

bool ActorAnimator::CheckConditions(const StateEntryRecord& transition) const {
  if (transition.elements.empty()) return true;
  const bool all = transition.elements.size() < 2 || transition.entryByte2 != 0;
  for (const StateEntryElement& condition : transition.elements) {
    // A variable that was never set fails its condition under every comparison code, kNotEqual
    // included. elementByte1 is both the variable's id and its type, so ids other than 0 and 1
    // never hold.
    bool holds = false;
    const auto found = variables.find(condition.elementByte1);
    if (found != variables.end()) {
      if (condition.elementByte1 == 0)
        holds = Compare(AsFloat(found->second), condition.elementByte2, AsFloat(condition.elementValue));
      else if (condition.elementByte1 == 1)
        holds = Compare(static_cast<std::int32_t>(found->second), condition.elementByte2,
                        static_cast<std::int32_t>(condition.elementValue));
    }
    if (all && !holds) return false;
    if (!all && holds) return true;
  }
  return all;
}

std::int32_t ActorAnimator::FollowAutoTransitions(std::int32_t from) {
  const ActorStateSet* set = CurrentSet();
  if (!set || !model) return from;
  // Read once: the windows of all states along the chain are tested against the frame of the clip
  // playing now.
  const std::int32_t frame = model->PrimaryPlayer().frame;
  std::int32_t reached = from;
  // Data whose automatic transitions form a cycle that always holds would never settle: the chain
  // is followed at most as many times as the set has states.
  for (std::uint32_t steps = 0; steps < set->stateCount; ++steps) {
    const ActorState* state = set->GetState(reached);
    if (!state || !state->record) break;
    std::int32_t next = -1;
    for (const std::uint16_t tableIndex : state->record->entryIndices) {
      const StateEntryRecord* transition = set->GetTransition(tableIndex);
      // Transitions without conditions are left to PickRandomTransition; those with a trigger code
      // in entryWord1 are not automatic.
      if (!transition || transition->elements.empty() || transition->entryWord1 != ActorStateSet::kUnsetTrigger)
        continue;
      const std::int32_t target = set->TransitionTarget(*transition);
      if (target < 0 || !CheckConditions(*transition)) continue;
      const ActorStateSet::Window& window = set->TransitionWindow(tableIndex);
      // Both ends count, and a negative last leaves the window open: 12 to 20 admits frames 12 and
      // 20 but not 21. The first transition in list order that passes wins.
      if (frame < window.first || (window.last >= 0 && frame > window.last)) continue;
      next = target;
      break;
    }
    if (next < 0) break;
    reached = next;
  }
  return reached;
}

void ActorAnimator::PlayStateSounds() {
  if (!model || !current) return;
  const kiv::scene::AnimPlayer& player = model->PrimaryPlayer();
  const SoundMemo step{currentSet, currentIndex, player.previousFrame};
  // The memo includes previousFrame, so calls repeated within one player step start no sound
  // twice.
  if (step.set == soundMemo.set && step.state == soundMemo.state && step.frame == soundMemo.frame) return;
  soundMemo = step;
  SoundMgr* sounds = SoundMgr::Instance();
  if (!sounds) return;
  EmitterPlacement placement;
  if (const kiv::scene::Node* root = model->GetNode(0)) std::copy_n(root->GetPosition(), 3, placement.position);
  for (const std::unique_ptr<ActorStateEvent>& event : current->events) {
    if (event->frame < player.previousFrame || event->frame > player.frame) continue;
    if (event->name == kNoSound) continue;
    pell::EmitterHandle emitter = GameSound::Play(*sounds, event->name, &placement, 0.0f);
    if (emitter.GetId() == -1) continue;
    startedSounds.push_back(emitter);
    if (event->stop) stopOnExit.push_back(emitter);
  }
}

void ActorAnimator::StopSounds() {
  // Emitters whose event has stop false are not in stopOnExit and play on. Both lists are emptied
  // even without a SoundMgr.
  if (SoundMgr::Instance()) {
    pell::PellEngine* engine = pell::GetPellEngine();
    for (const pell::EmitterHandle& emitter : stopOnExit) {
      if (engine) engine->Stop(emitter, 0.0f);
    }
  }
  startedSounds.clear();
  stopOnExit.clear();
}

// CheckConditions picks the type by id, so id 0 belongs to this setter and id 1 to SetIntVariable:
// integer 1 stored under id 0 would be read as a float of about 1.4e-45.
void ActorAnimator::SetFloatVariable(std::int32_t id, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  variables[id] = bits;
}

void ActorAnimator::SetIntVariable(std::int32_t id, std::int32_t value) {
  variables[id] = static_cast<std::uint32_t>(value);
}
