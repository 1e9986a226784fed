#include "Entities/PreRenderConfig.h"

#include <cmath>

#include "core/Truncate.h"

namespace {

std::uint32_t Rounded(float value) { return kiv::TruncateToUint32(std::floor(static_cast<double>(value) + 0.5)); }

}  // namespace

void PreRenderConfig::SetPageSize(float width, float height, float profileFactor) {
  pageSize[0] = Rounded(width * profileFactor);
  pageSize[1] = Rounded(height * profileFactor);
}
