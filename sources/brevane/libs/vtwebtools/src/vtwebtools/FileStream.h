#pragma once
// A small file stream over the standard library's read-write file stream, used for downloads.
// Failures are reported through results only (false, 0 or -1); nothing is thrown or logged.
#include <cstdint>
#include <fstream>
#include <memory>

namespace vtwebtools {

class FileStream {
 public:
  enum OpenFlags : std::uint32_t {
    kOpenRead = 0x1,
    kOpenWrite = 0x2,  // creates or truncates the file
  };
  enum SeekOrigin : std::uint32_t {
    kSeekCurrent = 0,
    kSeekEnd = 1,
    kSeekStart = 2,
  };

  FileStream();
  virtual ~FileStream();  // closes an open file as Close does
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens path for reading ("r"), writing ("wb") or both ("w+b"). False for a null path, flags
  // with neither bit, flags with bit 8 or 9 set, or a stream that already has a file open.
  virtual bool Open(const char* path, std::uint32_t flags);
  // Flushes and closes. True when a file was open and everything written reached it: false when
  // nothing was open, or a write, the flush or the close failed (which also sets the fail state).
  virtual bool Close();
  virtual bool IsOpen() const;
  // Bytes read (fewer at the end of the file), 0 without an open file. Reaching the end of the
  // file leaves the stream usable for further seeks and writes.
  virtual std::uint64_t Read(void* buffer, std::uint64_t count);
  // count when every byte was written, else 0; 0 without an open file.
  virtual std::uint64_t Write(const void* bytes, std::uint64_t count);
  // 0, or -1 for an origin above 2 or a failed move.
  virtual int Seek(std::int32_t offset, std::uint32_t origin);
  // The position, -1 after a failure or without an open file.
  virtual std::int64_t Tell();
  // The file's size without moving the position; 0 without an open file.
  virtual std::int64_t GetSize();
  virtual bool IsValid() const { return true; }

 private:
  bool Healthy() const { return !stream_->fail() && !stream_->bad(); }

  std::unique_ptr<std::fstream> stream_;
};

}  // namespace vtwebtools
