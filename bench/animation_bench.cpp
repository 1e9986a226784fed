// Applying key-frame poses to model instances.
//
// 100 instances of a 48-node chain play one animation with a track per node (position and rotation
// keys every 32 ms over 8 s). Each benchmark iteration is one 16 ms frame of all instances.
//   Animation/ModelPoses       AdvanceAnimation(16) in update mode 0: player, root motion, pose
//                              applied through the nodes' key cursors and setters, world refresh
//   Animation/PoseOnly         the same in update mode 1 with Update() after the advance: the pose
//                              without the world refresh (which Prepare does in that mode)
//   Animation/BinarySearchOnly the same samples taken without cursors (a binary search per channel)
//                              and without touching any node: the sampling alone
//   Animation/RepeatedFrame    Update() at a frame already applied: the early exit
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scene/Animation.h"
#include "scene/Model.h"
#include "stream/MemoryStream.h"
#include "testkit/AnimationWriter.h"
#include "testkit/ModelWriter.h"

namespace {

using kiv::String;
using kiv::anim::Animation;
using kiv::scene::Model;
using kiv::scene::ModelData;

constexpr int kNodes = 48;
constexpr int kModels = 100;
constexpr int kKeys = 250;  // one key every 4 ticks (32 ms)
constexpr int kFrameMs = 16;

std::string NodeName(int i) { return "bone" + std::to_string(i); }

std::shared_ptr<ModelData> MakeData() {
  testkit::ModelFile file;
  testkit::ModelFileNode root;
  root.name = "root";
  file.nodes.push_back(root);
  for (int i = 1; i < kNodes; ++i) {
    testkit::ModelFileNode node;
    node.name = NodeName(i);
    node.parent = static_cast<std::int16_t>(i - 1);
    node.position[0] = 1;
    file.nodes.push_back(node);
  }
  static std::string bytes = testkit::WriteModel(file);
  auto data = std::make_shared<ModelData>(String("bench_model"));
  data->params.defaultTechnique = 0;
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  data->Load();
  return data;
}

std::shared_ptr<Animation> MakeAnimation() {
  testkit::AnimFile file;
  for (int i = 1; i < kNodes; ++i) {
    testkit::AnimTrack track;
    track.name = NodeName(i);
    for (int k = 0; k < kKeys; ++k) {
      const float t = static_cast<float>(k) * 0.05f + static_cast<float>(i);
      track.position.times.push_back(static_cast<std::uint16_t>(k * 4));
      track.position.values.insert(track.position.values.end(), {1 + 0.1f * std::sin(t), 0.1f * std::cos(t), 0});
      track.rotation.times.push_back(static_cast<std::uint16_t>(k * 4));
      track.rotation.values.insert(track.rotation.values.end(), {0, 0, std::sin(t / 4), std::cos(t / 4)});
    }
    file.tracks.push_back(track);
  }
  static std::string bytes = testkit::WriteAnimation(file);
  auto animation = std::make_shared<Animation>(String("bench.anim"));
  animation->ReadHeader(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  animation->Load();
  return animation;
}

struct Scene {
  Scene() : data(MakeData()), animation(MakeAnimation()) {
    for (int m = 0; m < kModels; ++m) {
      models.push_back(std::make_unique<Model>(data));
      models.back()->updateMode = 0;
      models.back()->startOffset = m * 37;
      models.back()->PlayAnimation(animation, 0);
    }
  }
  std::shared_ptr<ModelData> data;
  std::shared_ptr<Animation> animation;
  std::vector<std::unique_ptr<Model>> models;
};

void ModelPoses(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (auto& model : scene.models) model->AdvanceAnimation(kFrameMs);
  }
  state.counters["poses"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kModels, benchmark::Counter::kIsRate);
}
BENCHMARK(ModelPoses)->Name("Animation/ModelPoses");

void PoseOnly(benchmark::State& state) {
  Scene scene;
  for (auto& model : scene.models) model->updateMode = 1;
  for (auto _ : state) {
    for (auto& model : scene.models) {
      model->AdvanceAnimation(kFrameMs);
      model->Update(false);
    }
  }
  state.counters["poses"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kModels, benchmark::Counter::kIsRate);
}
BENCHMARK(PoseOnly)->Name("Animation/PoseOnly");

void BinarySearchOnly(benchmark::State& state) {
  Scene scene;
  std::vector<std::uint32_t> frames(kModels);
  for (int m = 0; m < kModels; ++m) frames[static_cast<std::size_t>(m)] = static_cast<std::uint32_t>(m * 37);
  const std::uint32_t duration = scene.animation->GetDuration();
  float sink = 0;
  for (auto _ : state) {
    for (std::uint32_t& frame : frames) {
      frame = (frame + kFrameMs) % duration;
      for (int track = 0; track < kNodes - 1; ++track) {
        float position[3], rotation[4];
        scene.animation->Sample(position, rotation, track, frame);
        sink += position[0] + rotation[3];
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["poses"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kModels, benchmark::Counter::kIsRate);
}
BENCHMARK(BinarySearchOnly)->Name("Animation/BinarySearchOnly");

void RepeatedFrame(benchmark::State& state) {
  Scene scene;
  for (auto& model : scene.models) model->Update(true);
  for (auto _ : state) {
    for (auto& model : scene.models) model->Update(false);
  }
}
BENCHMARK(RepeatedFrame)->Name("Animation/RepeatedFrame");

}  // namespace
