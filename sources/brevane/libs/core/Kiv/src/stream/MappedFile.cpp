/*
 * Opens a file, records its size and modification time, and maps it whole. Open builds the object
 * completely before handing it out as const, and the destructor releases the mapping and the
 * descriptor when the last owner lets go.
 */
#include "stream/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kiv {

std::shared_ptr<const MappedFile> MappedFile::Open(const String& name) {
  int fd;
  do {
    fd = ::open(name.CStr(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < 0) {
    ::close(fd);
    return nullptr;
  }
  std::shared_ptr<MappedFile> file(new MappedFile());
  file->name_ = name;
  file->descriptor_ = fd;
  file->size_ = static_cast<std::uint64_t>(st.st_size);
  file->modificationSeconds_ = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
  file->modificationNanoseconds_ = st.st_mtim.tv_nsec;
  // mmap refuses a length of 0, so an empty file keeps data_ null and still counts as opened.
  if (file->size_ != 0) {
    void* p = ::mmap(nullptr, file->size_, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;  // the destructor closes the descriptor
    file->data_ = static_cast<const std::uint8_t*>(p);
  }
  return file;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

// Asks the descriptor, not the name, so it sees changes made to the mapped file itself. The
// nanoseconds tell apart two writes within one second.
bool MappedFile::IsCurrent() const {
  struct stat st;
  return ::fstat(descriptor_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == size_ &&
         static_cast<std::uint64_t>(st.st_mtim.tv_sec) == modificationSeconds_ &&
         st.st_mtim.tv_nsec == modificationNanoseconds_;
}

}  // namespace kiv
