// The rendering switches on arbitrary resolution profiles: the first bytes choose the screen (width,
// height, diagonal), the rest is the file text. Building the record ends, and every derived value
// stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "TogglesManager/TogglesManager.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  TogglesInputs in;
  in.width = SpecValue::FromInt(data[0] | (data[1] << 8));
  in.height = SpecValue::FromInt(data[2] | (data[3] << 8));
  // Diagonals from -1.6 to 25.5 inches in tenths, so zero and negative diagonals come up too.
  in.diagonalInches = (static_cast<int>(data[4]) - 16) / 10.0f;
  in.resolutionProfiles.assign(reinterpret_cast<const char*>(data) + 5, size - 5);
  const RenderToggles t = TogglesManager(in);
  fuzz::Check(t.preRenderAALevel >= 0 && t.preRenderAALevel <= 16);
  fuzz::Check(t.displayPPI >= 0);
  if (in.diagonalInches <= 0.0f) fuzz::Check(t.displayPPI == 0);
  fuzz::Check(!(t.preRenderTargetSizeFactor > 1.0f));  // the profile only lowers it
  fuzz::Check(t.defaultTextureFiltering == 0);
  return 0;
}
