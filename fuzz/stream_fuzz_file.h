#pragma once
// The fuzz input as a file the stream classes can open by name: an anonymous memory file reached
// through /proc/self/fd, so nothing touches the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/KivString.h"
#include "fuzz_check.h"

class FuzzFile {
 public:
  FuzzFile(const std::uint8_t* data, std::size_t size) {
    fd_ = memfd_create("fuzz", 0);
    if (fd_ < 0) __builtin_trap();
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(fd_, data + done, size - done);
      if (n <= 0) __builtin_trap();
      done += static_cast<std::size_t>(n);
    }
    name_ = kiv::String(("/proc/self/fd/" + std::to_string(fd_)).c_str());
  }
  ~FuzzFile() { close(fd_); }
  const kiv::String& Name() const { return name_; }
  int Descriptor() const { return fd_; }

 private:
  int fd_;
  kiv::String name_;
};
