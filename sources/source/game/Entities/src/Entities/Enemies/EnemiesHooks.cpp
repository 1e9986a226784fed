/*
 * Holds the one hooks object, built on the first call of Instance.
 */
#include "Entities/Enemies/EnemiesHooks.h"

EnemiesHooks& EnemiesHooks::Instance() {
  static EnemiesHooks hooks;
  return hooks;
}
