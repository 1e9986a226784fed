/*
 * Builds the bytes of a state set, its clips and a one-triangle model, writes them as files and
 * loads the set for the test body. Playing and Transition fill single records, HeroSet places them
 * in two tables by enumerator, and ActorStateTest writes and loads the result. States refer to
 * transitions by table index, transitions to their target by state index, and branches to states
 * by name, so enumerators, names and tables must change together. The model, animation and set
 * caches outlive a fixture object, so it empties them both before and after a test.
 */
#pragma once
// The state-set data of the actor tests: one entry "hero" written by the state-set writer, its
// clips as writer-made animations over a writer-made model, all in a mounted folder, with the
// state-set library loaded from it. Each test gets fresh model, animation and set caches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "Characters/ActorStateSet.h"
#include "core/GameRandom.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "testkit/AnimationWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/StateSetWriter.h"

namespace actor_test {

// Fills the words a transition leaves open. As the largest 16-bit value it cannot equal a state
// index used as a target.
constexpr std::uint16_t kUnset = 0xFFFF;

// State indexes of the entry "hero".
enum HeroState : std::int32_t {
  // Each value is a position in HeroSet's states. A new state goes before kStateCount and needs
  // its own assignment there, or the resize leaves a default state in its slot.
  kIdle,
  kRun,
  kJump,
  kLand,
  kPick,
  kChoiceA,
  kChoiceB,
  kCycleA,
  kCycleB,
  kSegment,
  kNoClip,
  kEntryPoint,
  kProbe,
  kSecondIdle,
  kEmptyPick,
  kStateCount
};
// Transition table indexes.
enum HeroTransition : std::uint16_t {
  // The value is both the position in the table and the number a state stores in entryIndices:
  // kCycleAToB is 2 in both places.
  kRunToJump,
  kPickToLand,
  kCycleAToB,
  kCycleBToA,
  kProbeBare,
  kProbeKeyInput,
  kUnnamed,
  kTransitionCount
};

inline testkit::StateSetParamSpec Param(const std::string& name, std::uint16_t value) { return {name, value}; }

// A playing state with one clip from `start`, `count` frames long.
inline testkit::StateSetStateSpec Playing(const std::string& name, std::uint16_t label, const std::string& clip,
                                          std::uint16_t start, std::uint16_t count, bool loops = false,
                                          std::vector<std::uint16_t> transitions = {}) {
  testkit::StateSetStateSpec state;
  state.name = name;
  state.params.push_back(Param("StateLabel", label));
  state.entryIndices = std::move(transitions);
  testkit::StateSetClipSpec c;
  c.animation = clip;
  c.start = start;
  c.frameCount = count;
  c.extraValue = 0;
  // A looping clip first gets a sub-range equal to its whole range, so start 0 and count 1000 give
  // 0 and 1000. Otherwise the sub-range fields keep their defaults.
  if (loops) {
    c.hasSubRange = 1;
    c.subStart = start;
    c.subLength = count;
  }
  state.clips.push_back(c);
  return state;
}

// An automatic transition to `target` on one condition, or a plain one without conditions.
inline testkit::StateSetEntrySpec Transition(std::uint16_t target, std::vector<testkit::StateSetElementSpec> conditions,
                                             std::uint16_t trigger = kUnset) {
  testkit::StateSetEntrySpec entry;
  // Without a trigger, word1 and word2 both hold kUnset, so Transition(kLand, {}) carries a target
  // and nothing else.
  entry.word1 = trigger;
  entry.word2 = kUnset;
  entry.word3 = target;
  entry.elements = std::move(conditions);
  return entry;
}

inline std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  // Copies the bytes, as reading a float through an integer pointer is undefined behaviour. 1.0f
  // gives 0x3F800000, where a cast would give 1.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline testkit::StateSetSpec Named(const std::string& name) {
  testkit::StateSetSpec set;
  set.name = name;
  return set;
}

inline testkit::StateSetSpec HeroSet() {
  testkit::StateSetSpec set;
  set.name = "hero";
  // Sized before the assignments, which index the table and do not grow it.
  set.entries.resize(kTransitionCount);
  set.entries[kRunToJump] = Transition(kJump, {{1, 1, 2}});  // variable 1 > 2
  set.entries[kPickToLand] = Transition(kLand, {});
  // This condition and the next one test the same value, so while variable 0 stays 0.0 both hold
  // and the two cycle states can keep handing over to each other.
  set.entries[kCycleAToB] = Transition(kCycleB, {{0, 0, FloatBits(0.0f)}});  // variable 0 == 0.0
  set.entries[kCycleBToA] = Transition(kCycleA, {{0, 0, FloatBits(0.0f)}});
  // The three entries from here have equal contents and differ only in who lists them: kProbe
  // lists the first two, and no state lists kUnnamed.
  set.entries[kProbeBare] = Transition(kIdle, {}, 7);
  set.entries[kProbeKeyInput] = Transition(kIdle, {}, 7);
  set.entries[kUnnamed] = Transition(kIdle, {}, 7);

  set.states.resize(kStateCount);
  set.states[kIdle] = Playing("idle", 1, "idle.anim", 0, 1000, true);
  set.states[kRun] = Playing("run", 2, "run.anim", 0, 1000, true, {kRunToJump});
  set.states[kRun].params.push_back(Param("AnimSpeed", 150));
  // The one-byte string needs this constructor: the literal "\0" would convert to an empty string,
  // because the conversion stops at the null.
  set.states[kRun].clips[0].tracks.push_back({3, std::string(1, '\0'), {{100, 50, "keyInput"}}});
  set.states[kJump] = Playing("jump", 3, "jump.anim", 0, 500);
  set.states[kJump].clips[0].tracks.push_back(
      {8, "", {{0, 0, "hop"}, {0, 0, "whoosh,x, NoStop"}, {0, 0, "thud,x,NoStop"}, {0, 0, "None"}}});
  // Begins inside its file: 200 frames from frame 100, so the range ends at 300.
  set.states[kLand] = Playing("land", 4, "land.anim", 100, 200);
  set.states[kPick].name = "pick";
  set.states[kPick].branching = true;
  set.states[kPick].params.push_back(Param("StateLabel", 5));
  set.states[kPick].entryIndices = {kPickToLand};
  // These texts must match the names given to kChoiceA, kChoiceB and kLand; renaming a state means
  // changing them here and in kEmptyPick too.
  set.states[kPick].branches = {{"choiceA", 1, {}}, {"choiceB", 3, {}}, {"land", 0, {}}};
  // Both choices share label 6 and one file, so only the name and the range tell them apart: 0 to
  // 200 here, 200 to 400 for choiceB.
  set.states[kChoiceA] = Playing("choiceA", 6, "choice.anim", 0, 200);
  set.states[kChoiceB] = Playing("choiceB", 6, "choice.anim", 200, 200);
  set.states[kCycleA] = Playing("cycleA", 7, "idle.anim", 0, 1000, true, {kCycleAToB});
  set.states[kCycleB] = Playing("cycleB", 8, "idle.anim", 0, 1000, true, {kCycleBToA});
  set.states[kSegment] = Playing("segment", 9, "run.anim", 0, 1000, true);
  // Narrows the sub-range Playing set to the whole clip: the clip still covers 0 to 1000, its
  // sub-range only 200 to 300. It has to follow the Playing call, which replaces the whole state.
  set.states[kSegment].clips[0].subStart = 200;
  set.states[kSegment].clips[0].subLength = 100;
  set.states[kSegment].clips[0].subValue = 2;
  set.states[kNoClip].name = "noclip";
  set.states[kNoClip].params.push_back(Param("StateLabel", 10));
  set.states[kEntryPoint] = Playing("Entry Point", 0, "idle.anim", 0, 1000, true);
  set.states[kProbe] = Playing("probe", 11, "idle.anim", 0, 1000, true, {kProbeBare, kProbeKeyInput});
  set.states[kProbe].clips[0].tracks.push_back({3, std::string(1, '\0'), {}});
  set.states[kProbe].clips[0].tracks.push_back({3, std::string(1, '\1'), {{10, 5, "KEYINPUT"}, {40, 1, "execute"}}});
  // Repeats label 1 of kIdle, so that label alone does not identify one state.
  set.states[kSecondIdle] = Playing("idle2", 1, "idle.anim", 0, 1000, true);
  set.states[kEmptyPick].name = "emptyPick";
  set.states[kEmptyPick].branching = true;
  set.states[kEmptyPick].params.push_back(Param("StateLabel", 12));
  set.states[kEmptyPick].branches = {{"choiceA", 0, {}}, {"choiceB", 0, {}}};
  return set;
}

// One second of animation (125 ticks of 8 ms) turning the model's mesh node.
inline std::string ClipBytes() {
  testkit::AnimFile file;
  testkit::AnimTrack track;
  track.name = "body";
  track.rotation.times = {0, 125};
  // Four values for each of the two key times; a further time needs four more.
  track.rotation.values = {0, 0, 0, 1, 0, 0, 1, 0};
  file.tracks.push_back(track);
  return testkit::WriteAnimation(file);
}

inline std::string ModelBytes() {
  return testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
}

class ActorStateTest : public testkit::MountedDirTest {
 protected:
  ActorStateTest() {
    // Clears what an earlier test left before any file is written, so nothing cached from that
    // test's folder stands in for the new files.
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    ActorStateSet::ClearCache();
    File("hero.kob", ModelBytes());
    for (const char* clip : {"idle.anim", "run.anim", "jump.anim", "land.anim", "choice.anim"}) File(clip, ClipBytes());
    // "other" comes first, so "hero" is not the set at position 0. The file has to exist before
    // Load below.
    File("states", testkit::WriteStateSets({Named("other"), HeroSet()}));
    library_ = std::make_unique<StateSetLibrary>();
    // A failed load does not stop the constructor; the result is kept for the test to check.
    loaded_ = library_->Load(kiv::String("states"));
    kiv::GameRandom::SeedInstance(4242);
  }
  ~ActorStateTest() override {
    // The cached sets go first, while the models, animations and library still exist, and the
    // library goes last. The base class is destroyed only after this body.
    ActorStateSet::ClearCache();
    models_.clear();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    library_.reset();
  }

  kiv::scene::Model* NewModel() {
    kiv::scene::ModelLoadParams params;
    params.defaultTechnique = 0;
    params.loadTextures = 0;
    std::shared_ptr<kiv::scene::Model> model =
        kiv::scene::ModelLoader::Instance().LoadModel(kiv::String("hero.kob"), params);
    // models_ shares ownership, which keeps the returned raw pointer valid until the fixture's
    // destructor. A failed load stores nothing and returns null.
    if (model) models_.push_back(model);
    return model.get();
  }

  std::unique_ptr<StateSetLibrary> library_;
  bool loaded_ = false;
  std::vector<std::shared_ptr<kiv::scene::Model>> models_;
};

}  // namespace actor_test
