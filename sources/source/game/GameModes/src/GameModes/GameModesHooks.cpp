/*
 * Keeps one shared hook set, built on the first call.
 */
#include "GameModes/GameModesHooks.h"

GameModesHooks& GameModesHooks::Instance() {
  static GameModesHooks hooks;
  return hooks;
}
