// Rebuilding a bundle sound of Vorbis components: a minute of oggenc-made stereo (44 100 Hz) cut
// into four components of the bundle, restored by the handler into one image (file system,
// index-checked components, the C file over each stream, stb_vorbis), against decoding the same
// four streams with stb_vorbis's one-call memory decode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_bundle_handler/AudioBundleHandler.h"
#include "pell_filesystem.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/ToolFiles.h"

#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

constexpr int kComponents = 4;

// The bundle: the same minute four times over, each a component decoded into its quarter of the
// image. Made once, in a folder removed at exit.
struct Bundle {
  std::string folder;
  std::string path;
  std::string vorbis;
  std::int64_t pcmBytes = 0;

  Bundle() {
    vorbis = ReadFile(testkit::ToolSoundsDir() + "/long_stereo.ogg");
    if (vorbis.empty()) return;
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(vorbis.data()),
                                                static_cast<int>(vorbis.size()), &channels, &rate, &pcm);
    std::free(pcm);
    if (frames <= 0) return;
    pcmBytes = static_cast<std::int64_t>(frames) * channels * 2;
    char name[] = "/tmp/pell_bundle_bench_XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    testkit::ZetArchiveWriter archive;
    std::string index = "{\"long.pln\":{\"filesize\":" + std::to_string(pcmBytes * kComponents) + ",\"components\":[";
    for (int i = 0; i < kComponents; ++i) {
      const std::string component = "part" + std::to_string(i) + ".ogg";
      archive.File(component, vorbis);
      index += std::string(i ? "," : "") + "{\"name\":\"" + component +
               "\",\"operation\":\"decode\",\"codec\":2049,\"offset\":" + std::to_string(pcmBytes * i) +
               ",\"size\":" + std::to_string(pcmBytes) + "}";
    }
    path = folder + "/long.pab";
    WriteFile(path, archive.BuildEndIndex());
    WriteFile(folder + "/long.json", index + "]}}");
  }
  ~Bundle() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

Bundle& TheBundle() {
  static Bundle bundle;
  return bundle;
}

void HandlerRestore(benchmark::State& state) {
  Bundle& bundle = TheBundle();
  pell::AudioBundleHandler handler;
  if (bundle.path.empty() || !handler.EnsureArchive(bundle.path.c_str())) {
    state.SkipWithError("the bundle could not be made");
    return;
  }
  for (auto _ : state) {
    void* image = nullptr;
    std::int32_t size = 0;
    if (!handler.RestoreSound(bundle.path.c_str(), "long.pln", &image, &size)) {
      state.SkipWithError("the sound did not rebuild");
      break;
    }
    benchmark::DoNotOptimize(image);
    pell::PellFree(image);
  }
  pell::GetFileSystem()->RemoveArchive(bundle.path.c_str());
  state.SetBytesProcessed(state.iterations() * bundle.pcmBytes * kComponents);
}
BENCHMARK(HandlerRestore)->Unit(benchmark::kMillisecond);

void StbMemoryDecode(benchmark::State& state) {
  Bundle& bundle = TheBundle();
  if (bundle.vorbis.empty()) {
    state.SkipWithError("long_stereo.ogg is missing");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kComponents; ++i) {
      int channels = 0, rate = 0;
      short* pcm = nullptr;
      benchmark::DoNotOptimize(stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bundle.vorbis.data()),
                                                        static_cast<int>(bundle.vorbis.size()), &channels, &rate,
                                                        &pcm));
      std::free(pcm);
    }
  }
  state.SetBytesProcessed(state.iterations() * bundle.pcmBytes * kComponents);
}
BENCHMARK(StbMemoryDecode)->Unit(benchmark::kMillisecond);

}  // namespace
