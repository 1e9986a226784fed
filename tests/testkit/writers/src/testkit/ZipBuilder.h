#pragma once
// Writes zip archives in memory for tests: stored and deflated entries, directory entries, entries
// with data descriptors, any method number, and an archive comment.
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class ZipBuilder {
 public:
  static constexpr std::uint16_t kStored = 0;
  static constexpr std::uint16_t kDeflated = 8;

  // A directory entry; a trailing '/' is added when missing.
  ZipBuilder& Directory(const std::string& name);
  // A file entry. Deflated data is raw deflate; any other method stores the bytes as they are under
  // that method number. With a data descriptor the local header carries no sizes or CRC.
  ZipBuilder& File(const std::string& name, const std::string& data, std::uint16_t method = kStored,
                   bool dataDescriptor = false);
  ZipBuilder& Comment(const std::string& comment);
  std::string Build() const;

  // Raw deflate of the bytes (no zlib header), as zip entries hold them.
  static std::string Deflate(const std::string& data, int level = 6);

 private:
  struct Entry {
    std::string name;
    std::string data;
    std::uint16_t method;
    bool descriptor;
  };
  std::vector<Entry> entries_;
  std::string comment_;
};

// The content of the files in the archives that Python's zipfile writes at build time.
std::string ToolBytes(std::size_t n, int seed);

}  // namespace testkit
