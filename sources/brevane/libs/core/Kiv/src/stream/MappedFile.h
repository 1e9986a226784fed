#pragma once
// A whole file mapped read-only once, with its descriptor kept, shared by the views that read from
// it: an archive's stored entries open without mapping anything and their pages stay mapped from
// one open to the next. The file's size and modification time as mapped are kept, so that a file
// changed in place (a shorter file would fault past its new end) is mapped afresh.
#include <cstdint>
#include <memory>

#include "core/KivString.h"

namespace kiv {

class MappedFile {
 public:
  // Null when the file cannot be opened or mapped. name is opened as given.
  static std::shared_ptr<const MappedFile> Open(const String& name);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const String& GetName() const { return name_; }
  // Null for an empty file.
  const std::uint8_t* Data() const { return data_; }
  std::uint64_t Size() const { return size_; }
  int Descriptor() const { return descriptor_; }
  // Seconds, as stream::GetFileTime answers them.
  std::uint64_t ModificationTime() const { return modificationSeconds_; }
  // True while the file behind the descriptor keeps the size and modification time it had when
  // mapped.
  bool IsCurrent() const;

 private:
  MappedFile() = default;

  String name_;
  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
  int descriptor_ = -1;
  std::uint64_t modificationSeconds_ = 0;
  std::int64_t modificationNanoseconds_ = 0;
};

}  // namespace kiv
