#include "crm/CrmActionData.h"

#include <cstring>

#include "core/PlatformConfig.h"
#include "sdkutils/Base64.h"
#include "sdkutils/Des.h"
#include "vtwebtools/Json.h"

bool EncryptActionData(const Json::Value& document, std::string& text) {
  std::string plain = vtwebtools::JsonWriter::StyledText(document);
  if (plain.empty()) return false;
  plain.resize((plain.size() + 7) / 8 * 8, '\0');
  std::string cipher;
  if (!sdkutils::DesEcbEncrypt(kiv::PlatformConfig::Instance().crmActionDataKey, plain, cipher)) return false;
  text = sdkutils::Base64Encode(cipher);
  return true;
}

bool DecryptActionData(const std::string& text, Json::Value& document) {
  std::string cipher;
  if (sdkutils::Base64Decode(text, cipher) != sdkutils::kBase64Done) return false;
  if (cipher.empty() || cipher.size() % 8 != 0) return false;
  std::string plain;
  if (!sdkutils::DesEcbDecrypt(kiv::PlatformConfig::Instance().crmActionDataKey, cipher, plain)) return false;
  plain.resize(std::strlen(plain.c_str()));
  Json::Value parsed;
  if (vtwebtools::JsonReader::Parse(parsed, plain) != 0) return false;
  document = std::move(parsed);
  return true;
}
