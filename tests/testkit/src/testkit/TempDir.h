#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testkit {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  // Writes a file (creating folders) and returns its full path.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// Fixture with a temporary folder.
class TempDirTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

}  // namespace testkit
