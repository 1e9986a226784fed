#pragma once
// The online side's file access. Relative names are taken inside the application's documents
// folder (kiv::PlatformConfig's documents, with one "/" after it). Callers pass names the program
// made or checked; nothing here logs.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A file's place: a root folder ending with "/" (the documents or caches folder), sub-folders
// separated by slashes or backslashes (empty pieces are dropped; may be empty), and the file name.
struct PlatformPath {
  std::string root;
  std::string directory;
  std::string fileName;
};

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
  // A mode that writes ("w", "a" or "+") keeps the file private: the documents folder is made with
  // mode 0700 when it is missing, and the file is made, or kept, with mode 0600 (what the online
  // side writes there holds the player's saves and identity).
  virtual std::FILE* Open(const std::string& name, const char* mode);
  // fclose(); -1 for null.
  virtual int Close(std::FILE* file);
  // Flushes the file's buffered bytes and has the system write them to the disk (fsync): 0, else -1
  // (also for null).
  virtual int Sync(std::FILE* file);
  // A hard link to the file, in the documents folder: 0, else -1 (the link's path is taken
  // already, or the file system has no links).
  virtual int Link(const std::string& from, const std::string& to);
  // 0 with the file's size in bytes; -1, with size unchanged, when the file cannot be examined.
  virtual int GetFileSize(const std::string& name, std::int64_t& size);
  // The documents folder followed by "/".
  virtual std::string GetDocumentsPath();
  // Where the online side may write: the documents folder followed by "/".
  virtual std::string GetWritablePath();
  // Texts as UTF-8: wide texts (32-bit code points) are encoded, narrow ones copied. A code point
  // UTF-8 cannot carry (a surrogate or one above U+10FFFF) becomes U+FFFD; a null C text is empty.
  virtual std::string ToUtf8(const std::wstring& text);
  virtual std::string ToUtf8(const std::string& text);
  virtual std::string ToUtf8(const char* text);
  virtual std::string ToUtf8(const wchar_t* text);
  // The name in the platform's path form: paths need no conversion here, so a copy.
  virtual std::string ToNativePath(const std::string& name);

  // Codes of WriteFile and ReadFile.
  enum FileResult : int {
    kFileDone = 0,
    kFileNoName = 1,      // the root or the file name is empty
    kFileNotOpened = 2,   // a folder could not be made, or the file not opened
    kFileReadFailed = 3,  // reading failed
    kFileWriteFailed = 4  // writing failed
  };
  // Writes the bytes as the whole file (created or truncated), making the missing folders
  // (mode 0777) first.
  virtual int WriteFile(const PlatformPath& path, const std::string& data);
  // Reads the whole file.
  virtual int ReadFile(const PlatformPath& path, std::string& data);
  // Appends every maximal run of characters that are none of the separators (no empty pieces).
  virtual void Split(const std::string& text, std::vector<std::string>& pieces, const std::string& separators);
  // Makes each folder level under the root (mode 0777; one that exists, or any other failure of
  // mkdir, is not an error): 0; 6 when a name holds a separator itself.
  virtual int CreateDirectories(const std::string& root, const std::vector<std::string>& names);
  // The root, each folder piece and "/", then the file name; with create, the folders are made
  // first (an empty text when that fails).
  virtual std::string BuildPath(const PlatformPath& path, bool create);
};
