#include "platform/PlatformFileSystem.h"

#include <sys/stat.h>

#include "ios/PlatformQueries.h"

int PlatformFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string root = GetDocumentsPath();
  return std::rename((root + from).c_str(), (root + to).c_str());
}

int PlatformFileSystem::Remove(const std::string& name) {
  return std::remove((GetDocumentsPath() + name).c_str()) == 0 ? 0 : -1;
}

std::FILE* PlatformFileSystem::Open(const std::string& name, const char* mode) {
  return std::fopen((GetDocumentsPath() + name).c_str(), mode);
}

int PlatformFileSystem::Close(std::FILE* file) { return file ? std::fclose(file) : -1; }

int PlatformFileSystem::GetFileSize(const std::string& name, std::int64_t& size) {
  struct stat status {};
  if (stat((GetDocumentsPath() + name).c_str(), &status) != 0) return -1;
  size = static_cast<std::int64_t>(status.st_size);
  return 0;
}

std::string PlatformFileSystem::GetDocumentsPath() { return ios::GetDocumentsDirectory(); }

std::string PlatformFileSystem::ToNativePath(const std::string& name) { return name; }
