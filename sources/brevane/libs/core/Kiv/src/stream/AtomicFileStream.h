#pragma once
// Saves a file without ever leaving a half-written target: in write mode everything is collected in
// memory and, at the last Close, written to "<name>_tmp", forced to storage and renamed over the
// target, and the folder is forced to storage after the rename, so the new name survives a kill or
// a power cut. In read mode the whole file is loaded at Open.
#include <cstdint>
#include <functional>
#include <vector>

#include "stream/Stream.h"

namespace kiv {

enum ReadWriteMode : std::int32_t { kReadMode = 1, kWriteMode = 2 };

class AtomicFileStream : public IWritableStream {
  DECLARE_TYPE_IDENTITY(AtomicFileStream, "AtomicFileStream", IWritableStream)
 public:
  AtomicFileStream() = default;
  // Records the name and mode; nothing is touched until Open.
  explicit AtomicFileStream(const String& name, std::int32_t mode = kReadMode);
  // Commits a stream that is still open.
  ~AtomicFileStream() override;

  // The steps of one commit, in order; a kill between any two leaves the old or the new file.
  enum CommitStep : std::int32_t {
    kTempOpened = 0,   // "<name>_tmp" created (or a stale one truncated)
    kTempWritten = 1,  // the content written to it
    kTempSynced = 2,   // forced to storage and closed
    kRenamed = 3,      // moved over the target
    kFolderSynced = 4  // the folder forced to storage
  };
  // Told of each step of every commit in the process (tests kill a writer between steps); an empty
  // observer removes it. Answers the observer it replaces.
  using StepObserver = std::function<void(const String& name, CommitStep step)>;
  static StepObserver SetStepObserver(StepObserver observer);

  bool OpenFile(const String& name, std::int32_t mode);
  // Whether the last commit of a write-mode stream replaced the target (false before any commit,
  // after a read-mode close and when any step failed).
  bool Committed() const { return committed_; }
  const String& GetName() const { return name_; }

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return openCount_ != 0; }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return ReadTyped(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return ReadTyped(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return ReadTyped(value, 4); }
  void Seek(std::uint32_t position) override;
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override { return position_; }
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override { mapped_ = false; }
  bool IsMapped() const override { return mapped_; }
  std::uint32_t GetSize() override { return static_cast<std::uint32_t>(content_.size()); }
  bool IsModified() override;
  bool IsValid() override { return true; }
  // Only while open (Open or OpenFile) in write mode.
  std::uint32_t Write(const void* source, std::uint32_t count) override;

 private:
  std::uint32_t ReadTyped(void* value, std::uint32_t width);
  bool Commit();
  void DropContent();

  std::uint64_t modificationTime_ = 0;
  String name_;
  bool mapped_ = false;
  bool open_ = false;
  bool committed_ = false;
  std::int32_t openCount_ = 0;
  std::vector<std::uint8_t> content_;
  std::int32_t mode_ = kReadMode;
  std::uint32_t position_ = 0;
};

}  // namespace kiv
