#pragma once
// The game's identity: its version and the codes that name it towards the store, the online
// services and the reports.
#include <string>

inline const std::string kGameVersion = "1.0.10";
// The maker's numeric product code (four digits) and numeric game code (five digits).
inline const std::string kNumericProductCode = "2817";
inline const std::string kNumericGameCode = "61523";
inline const std::string kPlatformName = "ios";
inline const std::string kStoreType = "appstore";
// The four-letter game codes of the phone and the tablet builds.
inline const std::string kPhoneGameCode = "ZRQN";
inline const std::string kTabletGameCode = "ZRQI";
// The four-letter operator code shown in the start-up log.
inline const std::string kOperatorCode = "BRVN";
inline const std::string kCrmConfigFileName = "crmconfig.xtea";

// The version text: one copy, made on the first call (safe for concurrent first calls) and the
// same object on every call.
const std::string& GetGameVersion();

// The text that names this build to the online services: product code, game code, version,
// platform and store type joined by ':'. Built anew on every call.
std::string BuildClientId();
