/*
 * Turns a package into the bytes of one upload. BuildPayload produces the compressed payload, the
 * record passed to Compose must already carry that payload's SHA-1, and Compose joins the two
 * under an HTTP head. Compose takes payloadDigest as it finds it, so record and payload must
 * belong together. The backup methods stand apart from that path and work on the package's text.
 */
#include "tracking/UploadRequest.h"

#include <mutex>
#include <string_view>

#include "sdkutils/Compression.h"
#include "sdkutils/Sha1.h"
#include "stream/AtomicFile.h"
#include "tracking/BinaryWriter.h"
#include "tracking/EventList.h"
#include "tracking/FileIO.h"
#include "tracking/TokenCipher.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

constexpr int kPayloadLevel = 9;

// Serves integer values as well as keys: gameId, protocolVersion and revision take the same tagged
// form.
void WriteKey(std::uint32_t key, std::vector<std::uint8_t>& out) {
  out.push_back(BinaryWriter::kUint32Tag);
  BinaryWriter::WriteVarUint(key, out);
}

bool IsPrintable(const std::string& text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test without this
    // cast; with it UTF-8 text passes.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string DigestOf(std::span<const std::uint8_t> bytes) {
  return sdkutils::Sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

void EnvelopeWriter::Write(const EnvelopeRecord& record, std::vector<std::uint8_t>& out) {
  constexpr std::uint8_t kEnvelopeTag = 0xA3;
  out.push_back(kEnvelopeTag);
  // The count must match the key and value pairs written below, or a reader would misjudge where
  // the payload starts.
  BinaryWriter::WriteMapOpening(7, out);
  WriteKey(0, out);
  BinaryWriter::WriteString(record.tag, out);
  WriteKey(1, out);
  WriteKey(record.gameId, out);
  WriteKey(3, out);
  BinaryWriter::WriteString(record.packageVersion, out);
  WriteKey(2, out);
  WriteKey(record.protocolVersion, out);
  WriteKey(4, out);
  BinaryWriter::WriteString(record.payloadDigest, out);
  WriteKey(5, out);
  BinaryWriter::WriteString(record.host, out);
  WriteKey(6, out);
  WriteKey(record.revision, out);
}

int UploadRequest::BuildPayload(EventList& package, std::uint32_t gameId, std::vector<std::uint8_t>& payload) {
  const std::string stored = package.GetHbrAccessToken();
  bool deciphered = false;
  if (stored != kNotAvailable) {
    std::string plain;
    if (TokenCipher(gameId).Decrypt(stored, plain) && IsPrintable(plain)) {
      package.SetHbrAccessToken(plain);
      deciphered = true;
    } else {
      package.SetHbrAccessToken(kNotAvailable);
    }
  }
  std::vector<std::uint8_t> binary;
  package.SerializeBinary(binary);
  payload.clear();
  // The package has been serialised by now, so the enciphered token can return before compression,
  // whatever its result.
  if (deciphered) package.SetHbrAccessToken(stored);
  return sdkutils::Deflate(binary, payload, kPayloadLevel);
}

std::vector<std::uint8_t> UploadRequest::Compose(const EnvelopeRecord& record, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> body;
  EnvelopeWriter::Write(record, body);
  body.insert(body.end(), payload.begin(), payload.end());
  // The body must be complete first, since its length and digest go into the head: a 120-byte
  // envelope and a 500-byte payload give Content-Length 620.
  const std::string head = "POST /binary HTTP/1.1\r\nHost: " + record.host +
                           "\r\nContent-Type: application/vt-stream\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\nX-TRS-sha1: " + DigestOf(body) + "\r\n\r\n";
  std::vector<std::uint8_t> request(head.begin(), head.end());
  request.insert(request.end(), body.begin(), body.end());
  return request;
}

std::string UploadRequest::BackupPath(const std::string& dataFolder, const std::string& packageText) {
  std::string folder = dataFolder;
  // "/docs" and "/docs/" give the same path; an empty folder gives a bare relative name.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + sdkutils::Sha1Hex(packageText) + ".sha1";
}

bool UploadRequest::WriteBackup(const std::string& path, const std::string& packageText) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  return kiv::stream::WriteFileAtomically(path, packageText.data(), packageText.size(), 0600);
}

}  // namespace vtotv3
