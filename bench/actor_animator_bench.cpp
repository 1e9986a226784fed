// The actor state machine against the animation players it drives.
//
// 200 actors share one state set of a writer-made entry: "run" (looping, an automatic transition
// to "jump" on variable 1 > 2 inside a window, which never holds), "jump" and "land" (non-looping,
// a plain transition each, so they end into one another), each with a sound-event marker; their
// models are instances of one writer-made model, their clips writer-made animations. Each
// benchmark iteration is one 16 ms frame of all 200 actors, without applying poses.
//   ActorAnimator/Animators     ActorAnimator::Update, then AnimPlayer::Advance of the model's
//                               primary player (the state machine with the player it drives)
//   ActorAnimator/PlayersAlone  AnimPlayer::Advance alone, on the same players and clips
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "Characters/ActorAnimator.h"
#include "core/GameRandom.h"
#include "scene/AnimPlayer.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "testkit/AnimationWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/StateSetWriter.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kActors = 200;
constexpr int kFrameMs = 16;

testkit::StateSetStateSpec State(const std::string& name, std::uint16_t label, std::uint16_t count, bool loops,
                                 std::vector<std::uint16_t> transitions) {
  testkit::StateSetStateSpec state;
  state.name = name;
  state.params.push_back({"StateLabel", label});
  state.entryIndices = std::move(transitions);
  testkit::StateSetClipSpec clip;
  clip.animation = name + ".anim";
  clip.frameCount = count;
  clip.hasSubRange = loops ? 1 : 0;
  clip.subLength = count;
  clip.tracks.push_back({8, "", {{0, 0, "none"}}});
  state.clips.push_back(clip);
  return state;
}

std::string Clip() {
  testkit::AnimFile file;
  testkit::AnimTrack track;
  track.name = "body";
  track.rotation.times = {0, 125};
  track.rotation.values = {0, 0, 0, 1, 0, 0, 1, 0};
  file.tracks.push_back(track);
  return testkit::WriteAnimation(file);
}

// The data, the models and the animators, made once.
struct Actors {
  Actors() {
    dir.Write("actor.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    for (const char* clip : {"run.anim", "jump.anim", "land.anim"}) dir.Write(clip, Clip());
    testkit::StateSetSpec set;
    set.name = "actor";
    testkit::StateSetEntrySpec toJump{0xFFFF, 0, 0xFFFF, 1, 0, {{1, 1, 2}}};
    testkit::StateSetEntrySpec toLand{0xFFFF, 0, 0xFFFF, 2, 0, {}};
    testkit::StateSetEntrySpec toJumpPlain{0xFFFF, 0, 0xFFFF, 1, 0, {}};
    set.entries = {toJump, toLand, toJumpPlain};
    set.states = {State("run", 2, 1000, true, {0}), State("jump", 3, 300, false, {1}),
                  State("land", 4, 200, false, {2})};
    set.states[0].clips[0].tracks.push_back({3, std::string(1, '\0'), {{100, 50, "keyInput"}}});
    dir.Write("states", testkit::WriteStateSets({set}));
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    library.Load(kiv::String("states"));
    kiv::GameRandom::SeedInstance(1234567);
    kiv::scene::ModelLoadParams params;
    params.defaultTechnique = 0;
    params.loadTextures = 0;
    for (int i = 0; i < kActors; ++i) {
      models.push_back(kiv::scene::ModelLoader::Instance().LoadModel(kiv::String("actor.kob"), params));
      animators.push_back(std::make_unique<ActorAnimator>());
      animators.back()->Init(models.back().get(), kiv::String("actor"), kiv::String("run"));
      animators.back()->SetIntVariable(1, 1);
      // Spread the actors over their clips and states.
      if (i % 3 == 1) animators.back()->RequestLabel(3);
      if (i % 3 == 2) animators.back()->RequestLabel(4);
      models.back()->PrimaryPlayer().Advance(i * 7 % 200);
    }
  }
  ~Actors() {
    animators.clear();
    models.clear();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
  }
  bool Ready() const {
    return library.FindSetIndex(kiv::String("actor")) >= 0 && models.back() && animators.back()->current;
  }

  testkit::TempDir dir;
  StateSetLibrary library;
  std::vector<std::shared_ptr<kiv::scene::Model>> models;
  std::vector<std::unique_ptr<ActorAnimator>> animators;
};

void BM_Animators(benchmark::State& state) {
  Actors actors;
  if (!actors.Ready()) {
    state.SkipWithError("the actors were not made");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kActors; ++i) {
      actors.animators[i]->Update(kFrameMs);
      actors.models[i]->PrimaryPlayer().Advance(kFrameMs);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_Animators)->Name("ActorAnimator/Animators");

void BM_PlayersAlone(benchmark::State& state) {
  Actors actors;
  if (!actors.Ready()) {
    state.SkipWithError("the actors were not made");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kActors; ++i) {
      kiv::scene::AnimPlayer& player = actors.models[i]->PrimaryPlayer();
      player.Advance(kFrameMs);
      // A finished clip starts again, as the state machine's clip ends would restart it.
      if (!player.playing) player.Restart();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_PlayersAlone)->Name("ActorAnimator/PlayersAlone");

}  // namespace
