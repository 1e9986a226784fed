#pragma once
// The promotion server's side of its query strings, for tests: "data=" texts decrypted with the
// platform configuration's query key into their parameters.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

// The query text inside a "data=" value (base64 of DES-ECB with PKCS7 padding); empty when it does
// not decode, decrypt or unpad.
std::string DecryptPromotionQuery(std::string_view data);
// The decrypted query's parameters in order (not percent-decoded: the client sends them raw).
std::vector<std::pair<std::string, std::string>> PromotionQueryFields(std::string_view data);
// The first value of a parameter of the decrypted query; empty when absent.
std::string PromotionQueryValue(std::string_view data, const std::string& name);
// The raw "data=" value of an address's or a request's query text (up to the next "&").
std::string DataParameter(std::string_view query);

}  // namespace testkit
