#pragma once
// A mounted directory: a name index of the files directly in it (built at mount and on Refresh) and
// memory-mapped streams over them. Names that are not in the index are never looked up on disk, so
// a requested name can only reach a file of this directory.
#include <mutex>
#include <unordered_set>

#include "core/RecursiveMutex.h"
#include "stream/Stream.h"

namespace kiv {

class DirStreamFactory : public IStreamFactory {
 public:
  DirStreamFactory(const String& location, const String& pattern);

  std::unique_ptr<IStream> CreateStream(const String& name) override;
  void Refresh() override;
  std::vector<String> List(const String& pattern) override;
  std::uint32_t Count() override;
  String GetName() override { return location_; }
  String GetPattern() override { return pattern_; }
  bool Exists(const String& name) override;

 private:
  String location_;
  String directory_;
  String pattern_;
  std::unordered_set<String> index_;
  RecursiveMutex lock_;
};

}  // namespace kiv
