#include "Profile/MgrStatistics.h"

#include <cstdint>

namespace {
MgrStatistics* g_instance = nullptr;
}  // namespace

MgrStatistics::MgrStatistics() { g_instance = this; }

MgrStatistics::~MgrStatistics() {
  if (g_instance == this) g_instance = nullptr;
}

MgrStatistics* MgrStatistics::Instance() { return g_instance; }

float MgrStatistics::GetStat(std::int32_t kind) const {
  auto found = stats_.find(kind);
  return found == stats_.end() ? 0.0f : found->second;
}

void MgrStatistics::AddStat(std::int32_t kind, float amount) {
  if (kind == kRingsHeld && RingsFilter()) amount = RingsFilter()(GetStat(kind), amount);
  stats_[kind] += amount;
  // The metres run: the runner's position past the start offset, once it is past it.
  if (kind == kStartOffset || kind == kRunPosition) {
    const float start = GetStat(kStartOffset), position = GetStat(kRunPosition);
    if (position > start) {
      ResetStat(kDistance);
      AddStat(kDistance, position - start);
    }
  }
}

std::uint32_t MgrStatistics::GetTotal(std::int32_t index) const {
  const auto found = totals_.find(index);
  return found == totals_.end() ? 0u : found->second;
}

void MgrStatistics::AddToTotal(std::int32_t index, std::uint32_t amount) {
  std::uint32_t& total = totals_[index];
  total = amount > UINT32_MAX - total ? UINT32_MAX : total + amount;
}

std::function<float(float held, float amount)>& MgrStatistics::RingsFilter() {
  static std::function<float(float, float)> filter;
  return filter;
}
