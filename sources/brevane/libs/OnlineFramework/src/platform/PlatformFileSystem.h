#pragma once
// The online side's file access. Relative names are taken inside the application's documents
// folder (kiv::PlatformConfig's documents, with one "/" after it). Callers pass names the program
// made or checked; nothing here logs.
#include <cstdint>
#include <cstdio>
#include <string>

class PlatformFileSystem {
 public:
  PlatformFileSystem() = default;
  virtual ~PlatformFileSystem() = default;
  PlatformFileSystem(const PlatformFileSystem&) = delete;
  PlatformFileSystem& operator=(const PlatformFileSystem&) = delete;

  // rename() of the two names in the documents folder: its result.
  virtual int Rename(const std::string& from, const std::string& to);
  // remove() of the name in the documents folder: 0, else -1.
  virtual int Remove(const std::string& name);
  // fopen() of the name in the documents folder with the C mode ("rb", "wb", "ab"); null on failure.
  virtual std::FILE* Open(const std::string& name, const char* mode);
  // fclose(); -1 for null.
  virtual int Close(std::FILE* file);
  // 0 with the file's size in bytes; -1, with size unchanged, when the file cannot be examined.
  virtual int GetFileSize(const std::string& name, std::int64_t& size);
  // The documents folder followed by "/".
  virtual std::string GetDocumentsPath();
  // The name in the platform's path form: paths need no conversion here, so a copy.
  virtual std::string ToNativePath(const std::string& name);
};
