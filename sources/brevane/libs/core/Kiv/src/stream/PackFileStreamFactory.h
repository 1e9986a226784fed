#pragma once
// A pack file: one file that starts with an index of the files packed in it (count, an unused word,
// then per record: offset, size and name in the string form), kept open and mapped for the object's
// life. Streams are views into that mapping, so they must be deleted before the pack file system.
// Records that point outside the file are refused.
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/RecursiveMutex.h"
#include "stream/Stream.h"

namespace kiv {

class PackFileStreamFactory : public IStreamFactory {
 public:
  // The pack is the registry's stream for the name.
  PackFileStreamFactory(const String& name, const String& pattern);
  // The pack is an entry of an archive.
  PackFileStreamFactory(const std::shared_ptr<IFileSystem>& parent, const String& path, const String& pattern);
  // The pack is the given stream (owned).
  PackFileStreamFactory(const String& name, std::unique_ptr<IStream> stream, const String& pattern);
  ~PackFileStreamFactory() override;

  std::unique_ptr<IStream> CreateStream(const String& name) override;
  void Refresh() override {}
  std::vector<String> List(const String& pattern) override;
  std::uint32_t Count() override;
  String GetName() override { return name_; }
  String GetPattern() override { return pattern_; }
  bool Exists(const String& name) override;

 private:
  void ReadIndex();

  String name_;
  String pattern_;
  std::unique_ptr<IStream> stream_;
  const std::uint8_t* base_ = nullptr;
  std::uint32_t count_ = 0;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> sizes_;
  std::unordered_map<String, std::uint32_t> index_;
  RecursiveMutex lock_;
};

}  // namespace kiv
