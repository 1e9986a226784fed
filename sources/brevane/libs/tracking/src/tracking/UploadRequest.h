#pragma once
// The bytes one package travels in: the compressed binary payload (the access token deciphered for
// the journey, or "N/A"), the envelope record in front of it, the HTTP request around both with
// the digest header over the body, and the crash backup that keeps the package's JSON text (its
// token still enciphered) on the device while it is in flight.
//
// Envelope: 0xA3, then a map of seven entries keyed by unsigned integers, in the key order
// 0 tag "VTOTv3", 1 game id, 3 package version, 2 protocol version 3, 4 SHA-1 of the payload,
// 5 service host, 6 SDK revision. Integers are 0x43 and an unsigned varint, texts 0x8B, the varint
// length and the bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtotv3 {

class EventList;

struct EnvelopeRecord {
  std::uint32_t gameId = 0;
  std::uint32_t protocolVersion = 3;
  std::string packageVersion;
  // SHA-1 of the payload, 40 lower-case hexadecimal digits.
  std::string payloadDigest;
  std::string tag = "VTOTv3";
  std::string host;
  std::uint32_t revision = 0;
};

class EnvelopeWriter {
 public:
  // Appends the envelope to the output.
  static void Write(const EnvelopeRecord& record, std::vector<std::uint8_t>& out);
};

class UploadRequest {
 public:
  // The package's binary form, compressed (zlib, level 9) into the payload, which is emptied
  // first. The stored token is deciphered with the game's key for the journey and put back
  // enciphered afterwards; a token that does not decipher into printable text goes as "N/A", which
  // the package then keeps. Answers the compressor's result (sdkutils::ZlibResult).
  static int BuildPayload(EventList& package, std::uint32_t gameId, std::vector<std::uint8_t>& payload);
  // The whole request: "POST /binary HTTP/1.1", Host, Content-Type, Content-Length, "Connection:
  // close" and "X-TRS-sha1" (over the body), the empty line, then the body: the envelope followed
  // by the payload.
  static std::vector<std::uint8_t> Compose(const EnvelopeRecord& record, std::span<const std::uint8_t> payload);
  // The crash backup's path: the folder (ending with "/"), the SHA-1 of the package text, ".sha1".
  static std::string BackupPath(const std::string& dataFolder, const std::string& packageText);
  // Writes the package text there through a temporary file renamed into place (0600); false when
  // it could not be written.
  static bool WriteBackup(const std::string& path, const std::string& packageText);
};

}  // namespace vtotv3
