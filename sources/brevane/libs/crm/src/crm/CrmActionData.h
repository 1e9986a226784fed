#pragma once
// The envelope of the CRM manager's action file: the document as indented JSON text, zero-padded to
// whole 8-byte blocks, each block enciphered with single DES (ECB) under the built-in key
// (kiv::PlatformConfig::crmActionDataKey), the whole as one line of standard base64. DES only hides
// the file from a casual look; the format is what older versions wrote.
#include <json/value.h>

#include <string>

// The document's envelope into text; false only when the JSON text is empty.
bool EncryptActionData(const Json::Value& document, std::string& text);
// The envelope's document: base64 whose bytes are a non-zero multiple of 8, deciphered, then the
// text up to its first zero byte parsed as JSON (comments allowed); false when any step fails.
bool DecryptActionData(const std::string& text, Json::Value& document);
