// The Wick readers on arbitrary bytes: the property reader stays inside the data and stops at its
// end; a sprite file is indexed within its data, and every bank and movie it names reads (twice,
// the same way) into modules with clamped insets, layers with valid module indexes and tracks whose
// lookups stay in range.
//
// Input: byte 0 picks what is read (even: properties one after another; odd: a sprite file); the
// rest is the data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "WickLoader/SpriteDesc.h"
#include "mirel/Path.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

void ReadProperties(const std::uint8_t* data, std::uint32_t size) {
  kiv::MemoryViewStream stream(static_cast<const void*>(data), size);
  kiv::scene::CheckedReader reader(stream);
  GuiProperty property;
  while (reader.Ok()) {
    const std::uint32_t before = stream.Tell();
    GUILoader::ReadProperty(reader, property);
    fuzz::Check(stream.Tell() <= size);
    if (reader.Ok()) fuzz::Check(stream.Tell() >= before + 8);  // a whole property moves on
  }
}

mirel::Path SpritePath(const kiv::String& bank, const kiv::String& movie) {
  mirel::Path path;
  path.components.Append(kiv::String("Sprites"));
  path.components.Append(bank);
  path.components.Append(movie);
  return path;
}

void CheckBank(const SpriteBank& bank) {
  for (const SpriteModule& m : bank.modules) {
    fuzz::Check(m.size.x >= 1 && m.size.y >= 1);
    fuzz::Check(m.left >= 0 && m.left <= m.size.x && m.right >= 0 && m.right <= m.size.x);
    fuzz::Check(m.top >= 0 && m.top <= m.size.y && m.bottom >= 0 && m.bottom <= m.size.y);
  }
  for (const SpriteMovie& movie : bank.movies) {
    fuzz::Check(movie.length >= 1 && movie.length <= 65536);
    for (const SpriteLayer& layer : movie.layers) {
      fuzz::Check(layer.module >= -1);
      fuzz::Check(layer.length <= movie.length);
    }
  }
}

void ReadSprites(const std::uint8_t* data, std::uint32_t size) {
  GUILoader loader;
  loader.LoadSprites(std::make_shared<kiv::MemoryStream>(data, size));
  const std::uint32_t kept = loader.SpriteData() ? loader.SpriteData()->GetSize() : 0;
  for (const GUILoader::BankIndexEntry& entry : loader.BankIndex()) {
    fuzz::Check(std::uint64_t{entry.position} + entry.size <= kept);
  }
  std::vector<GUILoader::BankIndexEntry> index = loader.BankIndex();
  for (const GUILoader::BankIndexEntry& entry : index) {
    loader.GetSprite(SpritePath(entry.name, kiv::String()));  // reads the bank (or finds it read)
    std::shared_ptr<SpriteBank> bank;
    for (const GUILoader::LoadedBank& b : loader.LoadedBanks()) {
      if (b.name == entry.name) bank = b.bank;
    }
    fuzz::Check(bank != nullptr);
    CheckBank(*bank);
    for (std::uint32_t m = 0; m < bank->movies.size(); ++m) {
      SpriteDesc d = loader.GetSprite(SpritePath(entry.name, bank->movies[m].name));
      fuzz::Check(d.bank == bank);
      // Frames at the ends of the movie and a few steps of playing.
      d.GetFrameBounds(0, SpriteTransform{});
      d.GetFrameBounds(d.Movie()->length - 1, SpriteTransform::Scale(2, 3));
      for (int step = 0; step < 3; ++step) d.Advance(40);
    }
  }
  // Dropped banks read again the same way.
  const std::size_t loaded = loader.LoadedBanks().size();
  loader.ReleaseUnusedModules();
  fuzz::Check(loader.LoadedBanks().empty());
  for (const GUILoader::BankIndexEntry& entry : index) loader.GetSprite(SpritePath(entry.name, kiv::String()));
  fuzz::Check(loader.LoadedBanks().size() == loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto rest = static_cast<std::uint32_t>(size - 1);
  if (data[0] & 1) {
    ReadSprites(data + 1, rest);
  } else {
    ReadProperties(data + 1, rest);
  }
  return 0;
}
