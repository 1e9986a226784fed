// OpenSSL 3 keeps its low-level DES calls but marks them deprecated; this file is their one user.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sdkutils/Des.h"

#include <openssl/des.h>

#include <cstring>

namespace sdkutils {

namespace {

bool RunEcb(std::string_view key, std::string_view input, std::string& output, int direction) {
  output.clear();
  if (key.size() != sizeof(DES_cblock) || input.size() % sizeof(DES_cblock) != 0) return false;
  DES_cblock keyBlock;
  std::memcpy(keyBlock, key.data(), sizeof(keyBlock));
  DES_set_odd_parity(&keyBlock);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  output.resize(input.size());
  for (std::size_t at = 0; at < input.size(); at += sizeof(DES_cblock)) {
    DES_cblock in;
    DES_cblock out;
    std::memcpy(in, input.data() + at, sizeof(in));
    DES_ecb_encrypt(&in, &out, &schedule, direction);
    std::memcpy(output.data() + at, out, sizeof(out));
  }
  return true;
}

}  // namespace

bool DesEcbEncrypt(std::string_view key, std::string_view input, std::string& output) {
  return RunEcb(key, input, output, DES_ENCRYPT);
}

bool DesEcbDecrypt(std::string_view key, std::string_view input, std::string& output) {
  return RunEcb(key, input, output, DES_DECRYPT);
}

}  // namespace sdkutils
