/*
 * Hands out one shared hooks object, built on first use.
 */
#include "Entities/Gimmicks/GimmicksHooks.h"

GimmicksHooks& GimmicksHooks::Instance() {
  static GimmicksHooks hooks;
  return hooks;
}
