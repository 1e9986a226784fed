#pragma once
// The promotion server's query strings and base address. A query travels encrypted: its ASCII
// bytes under single DES (ECB, PKCS7 padding) with the 8-character query key, in standard base64,
// inserted into the address unescaped as the server expects ("data=<text>&enc=2").
#include <string>
#include <string_view>

// The query's bytes encrypted; a query with a byte outside ASCII converts to no bytes, so its
// result is the padding block alone. The key's first 8 bytes serve, zero-filled when shorter.
// Empty when encryption fails.
std::string DesEncryptParams(std::string_view query, std::string_view key);
// Standard base64 of the bytes; empty for no bytes.
std::string Base64EncodeParams(std::string_view bytes);
// Both steps with the platform configuration's query key.
std::string EncryptPromotionQuery(std::string_view query);

// Whether an address may serve as the promotion base: https with a host, or plain http to a
// loopback host (127.0.0.0/8, "localhost", [::1]).
bool IsAllowedPromotionBase(std::string_view url);
// The configured promotion base address ending in "/"; empty, with a log line, when it is not
// allowed (nothing is then sent).
std::string PromotionBaseUrl();
// The given base ending in "/" when allowed; empty, with a log line, otherwise.
std::string PromotionBaseUrl(std::string_view configured);

// Whether two texts are equal ignoring ASCII letter case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A text the promotion server answered (an address) without surrounding blanks and line ends.
std::string TrimmedAnswer(std::string_view text);

// The promotion pages' language codes by index ("EN", "FR" ... "ZH-HANT"; 24 entries).
inline constexpr int kPromotionLanguageCount = 24;
extern const char* const kPromotionLanguages[kPromotionLanguageCount];
// The first index whose code equals the text ignoring case; -1 when none does.
int PromotionLanguageIndex(std::string_view code);

// The device identifier sent as every "udid", and the zero identifier sent where a device has none.
inline constexpr char kPromotionDeviceId[] = "02:00:00:00:00:00";
inline constexpr char kZeroUuid[] = "00000000-0000-0000-0000-000000000000";
