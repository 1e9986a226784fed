/*
 * Holds the one process-wide hooks object, built on first use.
 */
#include "Characters/CharactersHooks.h"

CharactersHooks& CharactersHooks::Instance() {
  static CharactersHooks hooks;
  return hooks;
}
