/*
 * Holds the single shared hooks object, built on the first call.
 */
#include "Entities/Collectibles/CollectiblesHooks.h"

CollectiblesHooks& CollectiblesHooks::Instance() {
  static CollectiblesHooks hooks;
  return hooks;
}
