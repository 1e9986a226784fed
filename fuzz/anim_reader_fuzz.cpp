// The animation reader on arbitrary bytes: header and key data stay inside the stream (and the
// unpacked block), sampling any track at any time, with or without cursors, reads only loaded keys,
// and reading the same file again after unloading gives the same duration and samples.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "scene/Animation.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

bool Same(const float* a, const float* b, int n) {
  return std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(n)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kiv::anim::Animation animation(kiv::String("fuzz.anim"));
  if (!animation.ReadHeader(std::make_unique<kiv::MemoryStream>(data, static_cast<std::uint32_t>(size)))) return 0;
  const bool loaded = animation.Load();
  const std::uint32_t duration = animation.GetDuration();
  std::uint32_t cursors[3] = {0, 0, 0};
  const std::uint32_t times[] = {0, 7, 8, 100, duration / 2, duration, duration + 50, 3, 0xFFFFFFFFu};
  float first[2][64][12] = {};
  const std::int32_t tracks =
      static_cast<std::int32_t>(animation.nodeTracks.size() < 64 ? animation.nodeTracks.size() : 64);
  for (int pass = 0; pass < 2; ++pass) {
    animation.cursors = pass ? cursors : nullptr;
    for (std::int32_t t = 0; t < tracks; ++t) {
      for (std::uint32_t time : times) {
        float p[3], q[4], s[3], uv[2];
        animation.Sample(p, q, t, time);
        animation.SampleScale(s, t, time);
        if (time == duration) {
          std::memcpy(first[pass][t], p, 12);
          std::memcpy(first[pass][t] + 3, q, 16);
          std::memcpy(first[pass][t] + 7, s, 12);
        }
        if (!animation.uvEntries.empty()) animation.SampleUVOffset(uv, 0, 0, time);
      }
    }
  }
  animation.cursors = nullptr;
  animation.Unload();
  fuzz::Check(animation.Load() == loaded);
  fuzz::Check(animation.GetDuration() == duration);
  for (std::int32_t t = 0; t < tracks; ++t) {
    float p[3], q[4], s[3];
    animation.Sample(p, q, t, duration);
    animation.SampleScale(s, t, duration);
    float again[10];
    std::memcpy(again, p, 12);
    std::memcpy(again + 3, q, 16);
    std::memcpy(again + 7, s, 12);
    fuzz::Check(Same(first[0][t], again, 10));
  }
  return 0;
}
