#pragma once
// RapidJSON, as the localization code includes it. Include this instead of <rapidjson/document.h>.
//
// The Debian RapidJSON (1.1) computes `null + offset` in its internal stack before the stack's first
// allocation (the pointer is only compared, never dereferenced; later RapidJSON releases fixed it).
// Clang's UndefinedBehaviorSanitizer reports that in the fuzz tree, so the pointer-overflow check
// is switched off for the library's own functions, and only for them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
