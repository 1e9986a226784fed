#pragma once
// A folder of the application's asset catalog. Its "<folder>_contents" asset lists the folder's file
// names one per line; each file is a data asset named by its lower-case file name.
//
// On Linux the catalog is not compiled: a data asset is the file of that name in the platform's
// asset folder, "<application root>/assets/" (AssetFolder).
#include <memory>
#include <set>
#include <vector>

#include "core/RecursiveMutex.h"
#include "stream/Stream.h"

namespace kiv {

// A data asset's bytes, shared by the streams over it.
using AssetData = std::shared_ptr<const std::vector<std::uint8_t>>;

class AssetCatalogStream : public IStream {
  DECLARE_TYPE_IDENTITY(AssetCatalogStream, "AssetCatalogStream", IStream)
 public:
  explicit AssetCatalogStream(AssetData data) : data_(std::move(data)) {}

  bool Open() override {
    ++openCount_;
    return true;
  }
  void Close() override {
    if (openCount_ > 0) --openCount_;
  }
  bool IsOpen() const override { return openCount_ != 0; }
  // All or nothing: 0 when fewer than count bytes remain.
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return Read(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return Read(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return Read(value, 4); }
  void Seek(std::uint32_t position) override;
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override { return position_; }
  // Null for count 0, when already mapped, or when fewer than count bytes remain.
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override { mapped_ = false; }
  bool IsMapped() const override { return mapped_; }
  std::uint32_t GetSize() override { return static_cast<std::uint32_t>(data_->size()); }
  bool IsModified() override { return false; }
  bool IsValid() override { return true; }

 private:
  AssetData data_;
  std::uint32_t position_ = 0;
  bool mapped_ = false;
  std::int32_t openCount_ = 0;
};

class AssetCatalogFactory : public IStreamFactory {
 public:
  AssetCatalogFactory(const String& location, const String& pattern);

  // The folder that holds the platform's data assets.
  static String AssetFolder();

  std::unique_ptr<IStream> CreateStream(const String& name) override;
  // The data asset of that (normalised) name, or null.
  std::unique_ptr<IStream> OpenAsset(const String& name);
  void Refresh() override {}
  // Every indexed name, whatever the pattern.
  std::vector<String> List(const String& pattern) override;
  std::uint32_t Count() override;
  String GetName() override { return catalogFolder_; }
  String GetPattern() override { return pattern_; }
  bool Exists(const String& name) override;

 private:
  String catalogFolder_;
  String location_;
  String pattern_;
  std::set<String> index_;  // lower-case names, ordered without ASCII case
  RecursiveMutex lock_;
};

}  // namespace kiv
