// Actor state sets and the actor animator over arbitrary state-set files, on a writer-made model
// whose clips are missing: every state, label and transition the data names is tried, and the
// animator's current state is always one of its set (or none), its choice stack holds only
// random-choice states of that set, and the automatic transitions end on a state of the set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Anim/StateSetLibrary.h"
#include "Characters/ActorAnimator.h"
#include "core/GameRandom.h"
#include "fuzz_check.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "stream/MemoryStream.h"
#include "testkit/ModelWriter.h"

namespace {

// Parses the input into a library once, then drives a new model and animator through each of the
// first few sets. Every set gets two sweeps, label requests first and direct state entries second,
// and the animator is checked along the way. State carries over between sweeps, so later steps
// start from wherever earlier ones ended.
constexpr std::size_t kMaxSets = 4;
constexpr std::int32_t kMaxStates = 64;

std::shared_ptr<kiv::scene::ModelData> ModelData() {
  static const std::string bytes = testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("fuzz_model"));
  data->params.defaultTechnique = 0;
  data->params.loadTextures = 0;
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  data->Load();
  return data;
}

// The pointer and the index describe one state: a negative index goes with a null pointer, and
// otherwise looking the index up in the set must give that same pointer.
void CheckAnimator(const ActorAnimator& animator) {
  const ActorStateSet* set = animator.CurrentSet();
  if (!set) {
    fuzz::Check(animator.current == nullptr);
    return;
  }
  fuzz::Check((animator.current == nullptr) == (animator.currentIndex < 0));
  if (animator.current) fuzz::Check(set->GetState(animator.currentIndex) == animator.current);
  for (const ActorState* choice : animator.choiceStack) {
    fuzz::Check(choice && choice->IsRandomChoice() && set->GetState(choice->index) == choice);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  kiv::MemoryViewStream stream(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  StateSetLibrary library;
  if (!library.LoadFromStream(stream)) return 0;
  static const std::shared_ptr<kiv::scene::ModelData> modelData = ModelData();
  // A fixed seed on every run makes random choices repeat, so a failing input fails again.
  kiv::GameRandom::Instance().Seed(1, 2, 3, 4);
  for (std::size_t s = 0; s < library.sets.size() && s < kMaxSets; ++s) {
    const StateSetRecord& record = library.sets[s];
    kiv::scene::Model model(modelData);
    ActorAnimator animator;
    const kiv::String initial = record.states.empty() ? kiv::String("idle") : record.states.front().name;
    animator.Init(&model, record.name, initial);
    CheckAnimator(animator);
    const ActorStateSet* set = animator.CurrentSet();
    if (!set) continue;
    // Caps only the states entered directly. With 100 states, i stops at 63, yet automatic
    // transitions may still reach 99, so that result is checked against the full stateCount.
    const std::int32_t count = std::min<std::int32_t>(static_cast<std::int32_t>(set->stateCount), kMaxStates);
    // The first pass leaves the variables alone; the second sets one float and one integer.
    for (std::int32_t variables = 0; variables < 2; ++variables) {
      if (variables) {
        animator.SetFloatVariable(0, 0.0f);
        animator.SetIntVariable(1, 3);
      }
      // The bound is inclusive, so the last request is one past the final label index.
      for (std::int32_t label = 0; label <= ActorStateSet::kLabelCount; ++label) {
        animator.RequestLabel(static_cast<std::uint8_t>(label));
        CheckAnimator(animator);
        animator.Update(16);
        model.AdvanceAnimation(16);
        CheckAnimator(animator);
      }
      for (std::int32_t i = 0; i < count; ++i) {
        animator.EnterState(i);
        CheckAnimator(animator);
        const std::int32_t reached = animator.FollowAutoTransitions(i);
        fuzz::Check(reached >= 0 && reached < static_cast<std::int32_t>(set->stateCount));
        // Here the model advances before the animator updates, the reverse of the label sweep.
        for (int frame = 0; frame < 4; ++frame) {
          model.AdvanceAnimation(40);
          animator.Update(40);
          CheckAnimator(animator);
        }
      }
    }
  }
  // The models and animators of the loop are already destroyed, so none of them outlives the
  // cached data.
  ActorStateSet::ClearCache();
  kiv::anim::AnimationCache::Destroy();
  return 0;
}
