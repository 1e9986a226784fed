#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in the
// same folder, are flushed to disk and then renamed over the target; on any failure the temporary
// file is removed and the old file (if any) stays as it was. Beside them, the helpers that keep
// private files private: folders only their owner may enter, files only their owner may read.
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::stream {

// The file gets the permission bits of mode (0644 unless the caller asks for less, as stores of
// identities and personal data do with 0600), whatever the process's umask.
bool WriteFileAtomically(const std::string& path, const void* data, std::uint64_t size, std::uint32_t mode = 0644);
// Makes the folder and its missing parents with mode 0700 and takes the group's and others' bits
// off the folder itself when an earlier run left them on; true when it is a folder afterwards.
bool MakePrivateFolder(const std::string& path);
// Takes the group's and others' permission bits off an existing file or folder (a symbolic link
// is left alone); true when there is nothing there or nothing left to take.
bool NarrowToOwner(const std::string& path);
// Forces the folder that holds path to storage, so a rename into it survives a power cut or a kill
// of the machine; true when the folder was synced.
bool SyncFolderOf(const std::string& path);
// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace kiv::stream
