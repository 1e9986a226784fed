#pragma once
// Keeps secrets out of the layer's log and debug records. The values of "access_token",
// "refresh_token", "password", "credential", "Authorization", "token", "secret", "nonce" and
// "transfer_code" are blanked wherever such a name stands as a key: in a URL's query or form data
// (name=value, also with blanks around the '=', and nested in brackets as user[password]=value or
// its percent-encoded user%5Bpassword%5D=value), in JSON ("name": value, also inside an escaped
// JSON text) and in a header line (Name: value). Names are compared without regard to letter case
// and must stand as a whole word ("password_hint" is no secret, nor is "client_secret").
#include <string>
#include <string_view>

namespace vtwebtools {

// The text with every secret value emptied; everything else is kept byte for byte.
std::string RedactSecrets(std::string_view text);
// Whether a header or parameter name is one of the secret names (any letter case).
bool IsSecretName(std::string_view name);
// A header value as it may be shown: empty for a secret name, else the value redacted.
std::string RedactHeaderValue(std::string_view name, std::string_view value);

}  // namespace vtwebtools
