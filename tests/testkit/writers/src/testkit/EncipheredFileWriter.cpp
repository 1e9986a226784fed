/*
 * Builds an enciphered file in memory: length and CRC-32 go before the content, the whole is
 * enciphered, and a two-byte format word is put in front.
 */
#include "testkit/EncipheredFileWriter.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/KivString.h"
#include "stream/MemoryStream.h"
#include "stream/StreamUtil.h"
#include "stream/Xtea.h"

namespace testkit {

std::string EncipheredFile(const std::string& content, const std::string& key) {
  const auto length = static_cast<std::uint32_t>(content.size());
  kiv::MemoryViewStream view(content.data(), length);
  const std::uint32_t crc = kiv::stream::Crc32(view, length);
  std::string plain(8, '\0');
  std::memcpy(plain.data(), &length, 4);
  std::memcpy(plain.data() + 4, &crc, 4);
  plain += content;
  std::vector<std::uint32_t> words;
  kiv::XteaEncrypt(plain.data(), static_cast<std::uint32_t>(plain.size()), kiv::String(key.c_str()), words);
  // The explicit length keeps the zero byte, where a plain C string would end; the format word
  // itself stays unenciphered.
  std::string stored("\x01\x00", 2);
  stored.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
  return stored;
}

}  // namespace testkit
