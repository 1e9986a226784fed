/*
 * Copies booster parameters through a base reference without slicing: each derived class is tried
 * in turn by a checked cast, and a plain base copy is made when none of them fits.
 */
#include "Boosters/BoosterParams.h"

namespace {
template <class T>
std::shared_ptr<BoosterParams> CopyAs(const BoosterParams& prototype) {
  // Null for any other class, which sends CopyBoosterParams on to its next candidate.
  const T* typed = kiv::Cast<T>(&prototype);
  return typed ? std::make_shared<T>(*typed) : nullptr;
}
}  // namespace

std::shared_ptr<BoosterParams> CopyBoosterParams(const BoosterParams& prototype) {
  // The most derived classes first: each answers only for itself and its base.
  for (auto copy : {&CopyAs<BoosterMagnetParams>, &CopyAs<BoosterSpringParams>, &CopyAs<BoosterInvincibleParams>,
                    &CopyAs<BoosterTimeFreezeParams>, &CopyAs<BoosterConvertCollectiblesParams>,
                    &CopyAs<BoosterConvertEnemiesParams>, &CopyAs<BoosterInvincibilityMagnetParams>}) {
    if (std::shared_ptr<BoosterParams> made = copy(prototype)) return made;
  }
  return std::make_shared<BoosterParams>(prototype);
}
