#pragma once
// RapidJSON, as the project includes it (documents, the writer and its string buffer). Include this
// instead of the library's own headers.
//
// The Debian RapidJSON (1.1) computes `null + offset` in its internal stack before the stack's first
// allocation (the pointer is only compared, never dereferenced; later RapidJSON releases fixed it).
// Clang's UndefinedBehaviorSanitizer reports that in the fuzz tree, so the pointer-overflow check
// is switched off for the library's own functions, and only for them. The writer shares that stack.
// The standard streams come first: their templates must not be instantiated under the pragma.
#include <istream>
#include <ostream>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
