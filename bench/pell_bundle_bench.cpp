// Rebuilding a bundle sound of Vorbis components: a minute of oggenc-made stereo (44 100 Hz) four
// times over as components of the bundle, restored by the handler into one image (file system,
// index-checked components, the engine's stream callbacks, libvorbisfile), against decoding the
// same four streams from memory with a plain ov_read loop into one buffer. Beside them, as a figure
// without a goal, stb_vorbis's one-call memory decode of the same streams: the engine left it for
// libvorbisfile, which checks damaged streams, and is slower.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_bundle_handler/AudioBundleHandler.h"
#include "pell_filesystem.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/ToolFiles.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file; Bundle treats
// both as a missing sound.
std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// The library reading a string in memory.
struct MemorySource {
  // Borrowed, not copied: the string must outlive the decoding.
  const std::string* bytes;
  // Stays between 0 and the string's size, which keeps the unsigned subtraction in MemoryRead from
  // wrapping.
  std::size_t position = 0;
};

// Follows fread: it copies whole elements only and returns their number. With 10 bytes left, size
// 4 and count 5, it copies 8 bytes and returns 2. A size of 0 is answered before the division, and
// 0 at the end of the data tells the library that the stream is over.
std::size_t MemoryRead(void* out, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<MemorySource*>(source);
  const std::size_t n = size == 0 ? 0 : std::min(count, (m->bytes->size() - m->position) / size);
  std::memcpy(out, m->bytes->data() + m->position, n * size);
  m->position += n * size;
  return n;
}

// Follows fseek: 0 on success, -1 for a target outside the data, with the position left as it was.
// The exact end is allowed, because the library seeks there to learn the length. For 100 bytes,
// SEEK_END with -10 lands on 90.
int MemorySeek(void* source, ogg_int64_t offset, int origin) {
  auto* m = static_cast<MemorySource*>(source);
  const std::int64_t base = origin == SEEK_SET   ? 0
                            : origin == SEEK_CUR ? static_cast<std::int64_t>(m->position)
                                                 : static_cast<std::int64_t>(m->bytes->size());
  // Worked out in signed 64 bits so that a target before the start shows as negative instead of
  // wrapping to a huge position.
  const std::int64_t target = base + offset;
  if (target < 0 || target > static_cast<std::int64_t>(m->bytes->size())) return -1;
  m->position = static_cast<std::size_t>(target);
  return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->position); }

// The whole stream through ov_read into `out` (at most `capacity` bytes); the bytes decoded, or -1.
std::int64_t OvReadAll(const std::string& vorbis, char* out, std::int64_t capacity) {
  MemorySource source{&vorbis};
  OggVorbis_File file;
  // A seek callback makes the stream seekable. The close callback is null because the source owns
  // nothing that needs closing. Only a failed open yields -1; a later error returns the bytes
  // decoded so far.
  if (ov_open_callbacks(&source, &file, nullptr, 0, ov_callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell}) != 0) {
    return -1;
  }
  std::int64_t done = 0;
  int link = 0;
  while (done < capacity) {
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. One call usually
    // returns far less than requested, so the loop goes on until the buffer is full or the stream
    // ends.
    const long n =
        ov_read(&file, out + done, static_cast<int>(std::min<std::int64_t>(capacity - done, 1 << 20)), 0, 2, 1, &link);
    // A hole is a gap in the data that the library can read past, so it does not end the decoding.
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    done += n;
  }
  ov_clear(&file);
  return done;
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
  // Remains empty until mkdtemp succeeds; the destructor relies on that to remove only a folder
  // made here.
  std::string folder;
  // Set only once the folder and the archive's contents are ready; HandlerRestore reads an empty
  // path as failure.
  std::string path;
  std::string vorbis;
  // The size of one decoded copy, a quarter of the image; zero or negative when the sound is
  // missing or does not decode.
  std::int64_t pcmBytes = 0;

  // Stops at the first failure and leaves the later fields at their defaults. If only the folder
  // cannot be made, pcmBytes is already set and the two plain decoding benchmarks still run.
  Bundle() {
    vorbis = ReadFile(testkit::ToolSoundsDir() + "/long_stereo.ogg");
    if (vorbis.empty()) return;
    // 64 MiB leaves ample room: a minute of 16-bit stereo at 44 100 Hz is 10 584 000 bytes.
    std::vector<char> pcm(64 << 20);
    pcmBytes = OvReadAll(vorbis, pcm.data(), static_cast<std::int64_t>(pcm.size()));
    if (pcmBytes <= 0) return;
    char name[] = "/tmp/pell_bundle_bench_XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    testkit::ZetArchiveWriter archive;
    std::string index = "{\"long.pln\":{\"filesize\":" + std::to_string(pcmBytes * kComponents) + ",\"components\":[";
    for (int i = 0; i < kComponents; ++i) {
      const std::string component = "part" + std::to_string(i) + ".ogg";
      archive.File(component, vorbis);
      // Component i fills the image from pcmBytes * i. With 10 584 000 bytes each, the offsets are
      // 0, 10 584 000, 21 168 000 and 31 752 000, and filesize is 42 336 000.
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
  // Done before the loop, so making the archive known to the handler is not timed.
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
    // The caller owns the restored image and returns it through the engine's own release function.
    // Without this each pass would leak a full image; it also means allocation is timed here,
    // unlike in OvReadLoop.
    pell::PellFree(image);
  }
  // Also reached after a failed restore, so the file system gives up the archive before its folder
  // is deleted at exit.
  pell::GetFileSystem()->RemoveArchive(bundle.path.c_str());
  // Counts decoded PCM, not compressed input, as the other two benchmarks do, so the rates compare
  // directly.
  state.SetBytesProcessed(state.iterations() * bundle.pcmBytes * kComponents);
}
BENCHMARK(HandlerRestore)->Unit(benchmark::kMillisecond);

void OvReadLoop(benchmark::State& state) {
  Bundle& bundle = TheBundle();
  if (bundle.pcmBytes <= 0) {
    state.SkipWithError("long_stereo.ogg is missing");
    return;
  }
  std::vector<char> image(static_cast<std::size_t>(bundle.pcmBytes * kComponents));
  for (auto _ : state) {
    for (int i = 0; i < kComponents; ++i) {
      // The capacity is exactly one component's length, so a decode cannot spill into the next
      // quarter.
      if (OvReadAll(bundle.vorbis, image.data() + bundle.pcmBytes * i, bundle.pcmBytes) != bundle.pcmBytes) {
        state.SkipWithError("the stream did not decode whole");
        return;
      }
    }
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(state.iterations() * bundle.pcmBytes * kComponents);
}
BENCHMARK(OvReadLoop)->Unit(benchmark::kMillisecond);

void StbVorbisDecodeMemory(benchmark::State& state) {
  Bundle& bundle = TheBundle();
  if (bundle.pcmBytes <= 0) {
    state.SkipWithError("long_stereo.ogg is missing");
    return;
  }
  std::vector<char> image(static_cast<std::size_t>(bundle.pcmBytes * kComponents));
  const auto* bytes = reinterpret_cast<const unsigned char*>(bundle.vorbis.data());
  for (auto _ : state) {
    for (int i = 0; i < kComponents; ++i) {
      int channels = 0;
      int rate = 0;
      short* pcm = nullptr;
      const int frames =
          stb_vorbis_decode_memory(bytes, static_cast<int>(bundle.vorbis.size()), &channels, &rate, &pcm);
      // The result counts samples per channel, or is negative on error: 2 646 000 frames of 2
      // channels at 2 bytes make 10 584 000.
      if (frames <= 0 || static_cast<std::int64_t>(frames) * channels * 2 != bundle.pcmBytes) {
        std::free(pcm);
        state.SkipWithError("stb_vorbis did not decode the stream whole");
        return;
      }
      // This decoder allocates its own output, so the copy into the image and the free are part of
      // the measured time.
      std::memcpy(image.data() + bundle.pcmBytes * i, pcm, static_cast<std::size_t>(bundle.pcmBytes));
      std::free(pcm);
    }
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(state.iterations() * bundle.pcmBytes * kComponents);
}
BENCHMARK(StbVorbisDecodeMemory)->Unit(benchmark::kMillisecond);

}  // namespace
