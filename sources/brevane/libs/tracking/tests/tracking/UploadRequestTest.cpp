// The bytes of one upload: the golden envelope, long texts' two-byte lengths, the request's
// headers and its two digests, the token deciphered only inside the payload, and the private crash
// backup that keeps the enciphered token.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdkutils/Compression.h"
#include "sdkutils/Sha1.h"
#include "testkit/TempDir.h"
#include "testkit/TrackingBinary.h"
#include "tracking/EventList.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingJson.h"
#include "tracking/UploadRequest.h"
#include "tracking/Value.h"

namespace {

using vtotv3::EnvelopeRecord;
using vtotv3::EnvelopeWriter;
using vtotv3::EventList;
using vtotv3::UploadRequest;

constexpr std::uint32_t kGameId = 52001;
constexpr char kToken[] = "hbr-token-7Qx9-plain";

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

void Append(std::vector<std::uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

std::string Sha1Of(const std::vector<std::uint8_t>& bytes) {
  return sdkutils::Sha1Hex(std::string(bytes.begin(), bytes.end()));
}

TEST(UploadRequestTest, TheEnvelopeTakesItsGoldenBytes) {
  EnvelopeRecord record;
  record.gameId = 0;
  record.packageVersion = "";
  record.payloadDigest = sdkutils::Sha1Hex("");
  record.host = "h";
  record.revision = 56487;
  std::vector<std::uint8_t> out;
  EnvelopeWriter::Write(record, out);
  std::vector<std::uint8_t> expected = Bytes({0xA3, 0x93, 0x43, 0x07, 0x43, 0x00, 0x8B, 0x06});
  Append(expected, "VTOTv3");
  for (const std::uint8_t b :
       Bytes({0x43, 0x01, 0x43, 0x00, 0x43, 0x03, 0x8B, 0x00, 0x43, 0x02, 0x43, 0x03, 0x43, 0x04, 0x8B, 0x28}))
    expected.push_back(b);
  Append(expected, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  for (const std::uint8_t b : Bytes({0x43, 0x05, 0x8B, 0x01, 'h', 0x43, 0x06, 0x43, 0xA7, 0xB9, 0x03}))
    expected.push_back(b);
  EXPECT_EQ(out, expected);
  const auto read = testkit::ReadTrackingBinary(out);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->consumed, out.size());
  EXPECT_EQ(read->json, R"({"0":"VTOTv3","1":0,"3":"","2":3,"4":"da39a3ee5e6b4b0d3255bfef95601890afd80709",)"
                        R"("5":"h","6":56487})");

  // A host of 200 characters: the two-byte length C8 01.
  record.host = std::string(200, 'a');
  out.clear();
  EnvelopeWriter::Write(record, out);
  const std::vector<std::uint8_t> hostPart = Bytes({0x43, 0x05, 0x8B, 0xC8, 0x01, 'a'});
  EXPECT_NE(std::search(out.begin(), out.end(), hostPart.begin(), hostPart.end()), out.end());
  EXPECT_EQ(out.size(), expected.size() - 1 + 200 + 1);
}

struct Request {
  std::string head;
  std::vector<std::uint8_t> body;
};

Request Split(const std::vector<std::uint8_t>& request) {
  const std::string text(request.begin(), request.end());
  const auto end = text.find("\r\n\r\n");
  Request r;
  r.head = text.substr(0, end + 4);
  r.body.assign(request.begin() + static_cast<std::ptrdiff_t>(end + 4), request.end());
  return r;
}

TEST(UploadRequestTest, TheRequestCarriesTheBodysLengthAndBothDigestsCoverTheirBytes) {
  EnvelopeRecord record;
  record.gameId = kGameId;
  record.packageVersion = "1.0.3";
  record.host = "trs.example.net";
  record.revision = 56487;
  std::vector<std::uint8_t> payload = Bytes({0x78, 0xDA, 1, 2, 3, 4, 5});
  record.payloadDigest = Sha1Of(payload);
  const Request r = Split(UploadRequest::Compose(record, payload));
  std::vector<std::uint8_t> envelope;
  EnvelopeWriter::Write(record, envelope);
  EXPECT_EQ(r.body.size(), envelope.size() + payload.size());
  EXPECT_TRUE(std::equal(envelope.begin(), envelope.end(), r.body.begin()));
  EXPECT_EQ(r.head,
            "POST /binary HTTP/1.1\r\nHost: trs.example.net\r\nContent-Type: application/vt-stream\r\n"
            "Content-Length: " +
                std::to_string(r.body.size()) + "\r\nConnection: close\r\nX-TRS-sha1: " + Sha1Of(r.body) + "\r\n\r\n");

  // One payload byte changes both digests; the host changes the body's digest only.
  std::vector<std::uint8_t> changed = payload;
  changed[3] ^= 1;
  EnvelopeRecord changedRecord = record;
  changedRecord.payloadDigest = Sha1Of(changed);
  EXPECT_NE(changedRecord.payloadDigest, record.payloadDigest);
  EXPECT_NE(Split(UploadRequest::Compose(changedRecord, changed)).head, r.head);
  EnvelopeRecord otherHost = record;
  otherHost.host = "trs.example.org";
  const Request o = Split(UploadRequest::Compose(otherHost, payload));
  EXPECT_NE(o.head.substr(o.head.find("X-TRS-sha1")), r.head.substr(r.head.find("X-TRS-sha1")));
  const auto read = testkit::ReadTrackingBinary(o.body);
  ASSERT_TRUE(read);
  EXPECT_NE(read->json.find(record.payloadDigest), std::string::npos);
}

// The payload read back: inflated and decoded.
vtotv3::JsonDocument PayloadOf(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> binary;
  EXPECT_EQ(sdkutils::Inflate(payload, binary), sdkutils::kZlibDone);
  const auto read = testkit::ReadTrackingBinary(binary);
  vtotv3::JsonDocument document;
  if (read) document.Parse(read->json.c_str());
  return document;
}

TEST(UploadRequestTest, TheTokenTravelsDecipheredOnlyInsideThePayload) {
  std::string enciphered;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId).Encrypt(kToken, enciphered));
  struct Case {
    std::string stored;
    std::string sent;
    std::string kept;
  };
  std::string controlByte;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId).Encrypt(std::string("ab\x7F") + "cdefgh", controlByte));
  const std::vector<Case> cases = {
      {enciphered, kToken, enciphered},
      {"N/A", "N/A", "N/A"},
      {"not base64 !!", "N/A", "N/A"},
      {controlByte, "N/A", "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EventList package;
    package.SetHbrAccessToken(c.stored);
    std::vector<std::uint8_t> payload = {0xFF};
    ASSERT_EQ(UploadRequest::BuildPayload(package, kGameId, payload), sdkutils::kZlibDone);
    EXPECT_EQ(payload[0], 0x78);  // emptied first: a zlib header leads
    const vtotv3::JsonDocument sent = PayloadOf(payload);
    ASSERT_TRUE(sent.IsObject());
    EXPECT_EQ(std::string(sent["hbr_access_token"].GetString()), c.sent);
    EXPECT_EQ(package.GetHbrAccessToken(), c.kept);
  }
}

TEST(UploadRequestTest, TheBackupIsPrivateAndKeepsTheTokenEnciphered) {
  testkit::TempDir dir;
  std::string enciphered;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId).Encrypt(kToken, enciphered));
  EventList package;
  package.SetHbrAccessToken(enciphered);
  std::vector<std::uint8_t> text;
  package.Serialize(text);
  const std::string json(text.begin(), text.end());
  std::vector<std::uint8_t> payload;
  ASSERT_EQ(UploadRequest::BuildPayload(package, kGameId, payload), sdkutils::kZlibDone);

  const std::string path = UploadRequest::BackupPath(dir.Str(), json);
  EXPECT_EQ(path, dir.Str() + "/" + sdkutils::Sha1Hex(json) + ".sha1");
  ASSERT_TRUE(UploadRequest::WriteBackup(path, json));
  EXPECT_EQ(dir.Read(sdkutils::Sha1Hex(json) + ".sha1"), json);
  EXPECT_NE(json.find(enciphered), std::string::npos);
  EXPECT_EQ(json.find(kToken), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A folder that is not there: no file, and the failure is told.
  EXPECT_FALSE(UploadRequest::WriteBackup(dir.Str() + "/missing/x.sha1", json));
}

}  // namespace
