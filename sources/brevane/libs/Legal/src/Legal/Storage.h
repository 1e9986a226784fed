#pragma once
// How the compliance library reaches its environment: a file storage, a key-value user store over
// it and a configuration provider, each an owned object the game hands over (defaults below).
// Files the storage writes hold the player's compliance data: they are written whole (a kill never
// leaves half a file) with mode 0600, in a root folder of mode 0700.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Legal/ResultCode.h"

namespace Legal {

// {success, code}: {true, SUCCESS} or {false, FILE_ERROR}.
struct StorageResult {
  bool success = false;
  std::int32_t code = FILE_ERROR;
};

// {text, code}: the text read and SUCCESS, or an empty text and FILE_ERROR.
struct StorageText {
  std::string text;
  std::int32_t code = FILE_ERROR;
};

class FileStorage {
 public:
  // Makes the root folder private (0700, with its missing parents) unless the root is empty.
  explicit FileStorage(std::string rootPath);
  virtual ~FileStorage() = default;

  virtual std::string RootPath() const;
  // Exactly the bytes the file holds. A missing file, a folder or a file larger than the library's
  // cap (kiv::PlatformConfig::legalFileMaxBytes; logged) gives FILE_ERROR and an empty text.
  virtual StorageText Read(const std::string& path);
  // Replaces the file whole (0600); a folder that does not exist gives FILE_ERROR.
  virtual StorageResult Write(const std::string& path, const std::string& text);
  virtual StorageResult Remove(const std::string& path);
  virtual bool Exists(const std::string& path);

 private:
  std::string rootPath_;
};

// One file per key, root path + "/" + key, in the storage it owns.
class UserStore {
 public:
  explicit UserStore(std::unique_ptr<FileStorage> storage);
  virtual ~UserStore() = default;

  virtual StorageText Get(const std::string& key);
  // Replaces the record whole: a kill leaves the old record or the new one.
  virtual StorageResult Set(const std::string& key, const std::string& text);
  virtual StorageResult Remove(const std::string& key);

 private:
  std::string PathOf(const std::string& key) const;

  std::unique_ptr<FileStorage> storage_;
};

// The source of the compliance configuration.
class ConfigProvider {
 public:
  virtual ~ConfigProvider() = default;
  // The configuration JSON text and 0, or a non-zero code when there is none.
  virtual StorageText GetConfig() = 0;
};

// A typed value of a restriction parameter.
class ParamValue {
 public:
  virtual ~ParamValue() = default;
  virtual std::int32_t AsInt() const = 0;
  virtual std::string AsText() const = 0;
  virtual bool IsInt() const = 0;
  virtual bool IsText() const = 0;
};

class IntParamValue final : public ParamValue {
 public:
  explicit IntParamValue(std::int32_t value) : value_(value) {}
  std::int32_t AsInt() const override { return value_; }
  std::string AsText() const override { return std::string(); }
  bool IsInt() const override { return true; }
  bool IsText() const override { return false; }

 private:
  std::int32_t value_;
};

class TextParamValue final : public ParamValue {
 public:
  explicit TextParamValue(std::string value) : value_(std::move(value)) {}
  std::int32_t AsInt() const override { return 0; }
  std::string AsText() const override { return value_; }
  bool IsInt() const override { return false; }
  bool IsText() const override { return true; }

 private:
  std::string value_;
};

}  // namespace Legal
