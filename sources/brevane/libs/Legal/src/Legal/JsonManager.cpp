#include "Legal/JsonManager.h"

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/Log.h"
#include "core/PlatformConfig.h"
#include "text/Json.h"

namespace Legal {
namespace {

// Iterative parsing: a document's nesting never deepens the stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

bool IsJsonObject(const std::string& text, rapidjson::Document& document) {
  document.Parse<kParseFlags>(text.data(), text.size());
  return !document.HasParseError() && document.IsObject();
}

}  // namespace

JsonManager::JsonManager(const std::unique_ptr<FileStorage>& storage) : storage_(storage) {}

std::string JsonManager::CachePath() const {
  return storage_->RootPath() + "/" + kiv::PlatformConfig::Instance().legalCacheFileName;
}

std::int32_t JsonManager::CacheConfigJson(const std::string& text) {
  LEGAL_LOG("[Legal] - CacheConfigJson()");
  std::lock_guard<std::mutex> hold(lock_);
  if (text.empty()) {
    LEGAL_LOG("[Legal] - CacheConfigJson Received empty json!");
    return INVALID_JSON;
  }
  rapidjson::Document document;
  if (!IsJsonObject(text, document)) {
    LEGAL_LOG("[Legal] - CacheConfigJson invalid json! JSON: {}!", text);
    return INVALID_JSON;
  }
  // Re-read straight into the writer: the compact text of the document, members and elements in
  // order, without walking the tree recursively.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  rapidjson::Reader reader;
  // The same stream as the document's parse, which also passes over a byte-order mark.
  rapidjson::MemoryStream bytes(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  if (!reader.Parse<kParseFlags>(stream, writer)) {
    LEGAL_LOG("[Legal] - CacheConfigJson invalid json! JSON: {}!", text);
    return INVALID_JSON;
  }
  const std::string compact(buffer.GetString(), buffer.GetSize());
  LEGAL_LOG("[Legal] - CacheConfigJson() Saving data \"{}\"", compact);
  std::string enciphered;
  if (Crypto::Encrypt(compact, enciphered, Encoding::kBase64, Crypto::kXxtea, Crypto::CacheKey()) != Crypto::kDone) {
    LEGAL_LOG("[Legal] - CacheConfigJson Failed to encrypt data!");
    return INVALID_JSON;
  }
  if (!storage_) {
    LEGAL_LOG("[Legal] CacheConfigJson - Failed to write file {}, error {}", "(no storage)", FILE_ERROR);
    return CACHE_WRITE_FAILED;
  }
  const std::string path = CachePath();
  const StorageResult written = storage_->Write(path, enciphered);
  if (written.code != SUCCESS) {
    LEGAL_LOG("[Legal] CacheConfigJson - Failed to write file {}, error {}", path, written.code);
    return CACHE_WRITE_FAILED;
  }
  return SUCCESS;
}

void JsonManager::LoadConfigJsonFromCache(std::string& out) {
  LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Loading data from cache...");
  std::lock_guard<std::mutex> hold(lock_);
  if (!storage_) {
    LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Failed to open read stream for file: {} error: {}", "(no storage)",
              FILE_ERROR);
    return;
  }
  const std::string path = CachePath();
  const StorageText read = storage_->Read(path);
  if (read.code != SUCCESS) {
    LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Failed to open read stream for file: {} error: {}", path, read.code);
    return;
  }
  std::string plain;
  if (Crypto::Decrypt(read.text, plain, Encoding::kBase64, Crypto::kXxtea, Crypto::CacheKey()) != Crypto::kDone) {
    LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Failed to decode& decrypt data!");
    return;
  }
  // The cipher's zero padding follows the text.
  const std::size_t end = plain.find('\0');
  if (end != std::string::npos) plain.resize(end);
  out = std::move(plain);
  LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Loaded data from cache: {}", out);
}

bool JsonManager::HasCachedConfigJson(std::string& out) {
  LoadConfigJsonFromCache(out);
  if (out.empty()) {
    LEGAL_LOG("[Legal] - HasCachedConfigJson empty json!");
    return false;
  }
  rapidjson::Document document;
  if (!IsJsonObject(out, document)) {
    LEGAL_LOG("[Legal] - HasCachedConfigJson invalid json! JSON: {}!", out);
    return false;
  }
  return true;
}

}  // namespace Legal
