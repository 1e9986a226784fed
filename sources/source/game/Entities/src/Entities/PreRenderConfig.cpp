#include "Entities/PreRenderConfig.h"

#include <cmath>

namespace {

std::uint32_t Rounded(float value) {
  const double v = std::floor(static_cast<double>(value) + 0.5);
  if (!(v > 0.0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

}  // namespace

void PreRenderConfig::SetPageSize(float width, float height, float profileFactor) {
  pageSize[0] = Rounded(width * profileFactor);
  pageSize[1] = Rounded(height * profileFactor);
}
