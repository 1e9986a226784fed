// The game-update pop-up's texts from the online configuration: a JSON object of per-language texts
// of seven pieces separated by '@'. The first byte picks the language asked for; the rest is the
// JSON. Either nothing is taken or exactly seven non-empty pieces without '@', each a part of the
// language's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GameStates/PopUps/GS_PopUpGameUpdate.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kLanguages[] = {"en", "es", "zt", "zh", "ar", "fr", ""};
  const char* language = kLanguages[data[0] % (sizeof(kLanguages) / sizeof(kLanguages[0]))];
  const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<kiv::String> pieces = GS_PopUpGameUpdate::OverridePieces(json, kiv::String(language));
  fuzz::Check(pieces.empty() || pieces.size() == GS_PopUpGameUpdate::kOverridePieces);
  for (const kiv::String& piece : pieces) {
    fuzz::Check(!piece.IsEmpty());
    fuzz::Check(piece.View().find('@') == std::string_view::npos);
  }
  return 0;
}
