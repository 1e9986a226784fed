#pragma once
// The device's identifier for vendor. A desktop has none of its own, so the first call makes a
// random UUID (upper-case 8-4-4-4-12 text) and keeps it in the shared keychain store's application
// scope; every later call, in this run or after a restart, answers the stored text. The online
// client's device id and the tracking SDK read it here, so both send the same value.
//
// Any thread may call it; two first calls make one identifier. The empty text when the keychain
// cannot keep it (nothing is stored, and the next call tries again).
#include <string>

namespace PlatformIdentity {

// The keychain key (application scope) under which the identifier is kept.
inline constexpr char kVendorIdentifierKey[] = "identifier_for_vendor";

std::string GetIdentifierForVendor();

}  // namespace PlatformIdentity
