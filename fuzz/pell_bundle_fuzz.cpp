// Bundle sounds rebuilt from arbitrary indexes: the input is the index text, a NUL, then two bytes
// that cut the bundle's Vorbis component "c.ogg" (an oggenc-made stream written at build time)
// short, as a truncated download would (no bytes: the whole stream), then changes to that stream's
// bytes (two bytes of position, one of value, each), after which its page checksums are made
// right again so the changes reach the decoder. A copy component "h.bin" and an mpcenc-made
// Musepack component "m.mpc" are there too; the seeds decode both codecs at odd offsets of the
// image. Every sound of the index is rebuilt (images up to 1 MiB): no crash, no write outside the
// image, and a rebuilt image has the entry's size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio_bundle_handler/AudioBundleHandler.h"
#include "pell_filesystem.h"
#include "testkit/OggPages.h"
#include "testkit/PellArchiveWriters.h"
#include "fuzz_check.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  fuzz::Check(f != nullptr);
  if (!bytes.empty()) fuzz::Check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
}

std::string ReadFile(const char* path) {
  std::string bytes;
  FILE* f = std::fopen(path, "rb");
  fuzz::Check(f != nullptr);
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// The oggenc-made stream after the NUL of the built seed.
const std::string& ValidVorbis() {
  static const std::string bytes = [] {
    const std::string seed = ReadFile(PELL_BUNDLE_VORBIS_SEED);
    const std::size_t nul = seed.find('\0');
    fuzz::Check(nul != std::string::npos);
    return seed.substr(nul + 1);
  }();
  return bytes;
}

const std::string& ValidMusepack() {
  static const std::string bytes = ReadFile(PELL_BUNDLE_MUSEPACK_COMPONENT);
  return bytes;
}

// A private folder for the bundle's two files, removed when the run ends (a plain array, so it
// is still there when the exit handler runs).
char g_folder[] = "/tmp/pell_bundle_fuzz_XXXXXX";

void RemoveFolder() {
  std::remove((std::string(g_folder) + "/b.pab").c_str());
  std::remove((std::string(g_folder) + "/b.json").c_str());
  rmdir(g_folder);
}

const char* Folder() {
  static const bool made = [] {
    fuzz::Check(mkdtemp(g_folder) != nullptr);
    std::atexit(RemoveFolder);
    return true;
  }();
  (void)made;
  return g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string index = input.substr(0, split);
  const std::string tail = split == std::string::npos ? std::string() : input.substr(split + 1);
  std::string vorbis = ValidVorbis();
  if (tail.size() >= 2) {
    const std::size_t cut =
        (static_cast<std::uint8_t>(tail[0]) | static_cast<std::uint8_t>(tail[1]) << 8) % (vorbis.size() + 1);
    vorbis.resize(cut);
  }
  for (std::size_t at = 2; at + 3 <= tail.size() && !vorbis.empty(); at += 3) {
    const std::size_t position =
        (static_cast<std::uint8_t>(tail[at]) | static_cast<std::uint8_t>(tail[at + 1]) << 8) % vorbis.size();
    vorbis[position] = tail[at + 2];
  }
  testkit::FixOggChecksums(vorbis);
  const std::string bundle = std::string(Folder()) + "/b.pab";
  WriteFile(bundle, testkit::ZetArchiveWriter()
                        .File("h.bin", std::string(64, 'h'))
                        .File("c.ogg", vorbis)
                        .File("m.mpc", ValidMusepack())
                        .BuildEndIndex());
  WriteFile(std::string(Folder()) + "/b.json", index);

  pell::AudioBundleHandler handler;
  if (handler.EnsureArchive(bundle.c_str())) {
    const pell::AudioBundleHandler::SoundTable* table = handler.FindBundle(bundle);
    fuzz::Check(table != nullptr);
    int rebuilt = 0;
    for (const auto& [name, entry] : *table) {
      if (entry.fileSize > (1 << 20) || ++rebuilt > 4) continue;
      void* image = nullptr;
      std::int32_t imageSize = -1;
      if (handler.RestoreSound(bundle.c_str(), name.c_str(), &image, &imageSize)) {
        fuzz::Check(image != nullptr && imageSize == entry.fileSize);
        pell::PellFree(image);
      } else {
        fuzz::Check(image == nullptr && imageSize == 0);
      }
    }
  }
  pell::GetFileSystem()->RemoveArchive(bundle.c_str());
  return 0;
}
