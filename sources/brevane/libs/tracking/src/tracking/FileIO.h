#pragma once
// The tracking SDK's file helpers besides the stream reader and writer, and the process-wide lock
// under which every SDK thread checks, removes, renames, copies or wholly reads a file. That lock
// is the innermost of the SDK: it may be taken while a file's own lock is held, never the other way.
//
// The data folder and its files are private: the folder is made 0700, every file 0600. Single-
// record state files ("Sessions.bin", "Timer.bin", "Token.bin" ...) are replaced whole through a
// temporary file beside them, so a kill at any moment leaves the old record or the new one.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "tracking/Stream.h"

namespace vtotv3 {

std::mutex& FileSystemLock();

class FileIO {
 public:
  // The size of a regular file under FileSystemLock; -1 when there is none.
  static std::int64_t Size(const std::string& path);
  // Removes the file under FileSystemLock; a missing one is fine, a failure is logged. False only on
  // that failure.
  static bool Remove(const std::string& path);
  // Moves the file under FileSystemLock to its first free aside name (AsideNameFor: an earlier
  // kept file is never replaced), where the recovery salvages its records; a failure is logged.
  static bool KeepAside(const std::string& path);
  // The whole content; empty when the file is missing or holds nothing (nothing is opened then).
  static std::string ReadAll(const std::string& path);
  // Appends the names of the folder's entries ("." and ".." among them); false, with the list
  // unchanged, when the folder cannot be opened.
  static bool ListDirectory(const std::string& folder, std::vector<std::string>& names);
  // Copies the source's content over the destination (0600); false without creating anything
  // when the source cannot be opened.
  static bool Copy(const std::string& source, const std::string& destination);
  // Creates an empty file (0600) when missing; an existing one keeps its content.
  static bool Touch(const std::string& path);
  // Empties the file, creating it when missing. Callers hold the file's own lock.
  static bool Truncate(const std::string& path);

  // Reads the one record of a state file. A 0-byte file is removed first and reads as
  // kReaderNoData, like a missing one.
  static StreamStatus ReadStateRecord(const std::string& path, std::vector<std::uint8_t>& payload);
  // Replaces a state file by a stream file holding one record of the payload (0600).
  static StreamStatus ReplaceStateRecord(const std::string& path, std::span<const std::uint8_t> payload);
  // Removes the temporary files that a replacement killed half-way left in the folder; answers
  // how many went.
  static int RemoveStaleTemporaries(const std::string& folder);
  // Makes the folder and its missing parents private (0700).
  static bool MakeDataFolder(const std::string& folder);
};

}  // namespace vtotv3
