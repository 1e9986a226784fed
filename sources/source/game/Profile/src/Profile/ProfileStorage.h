#pragma once
// ProfileStorage: how the game's personal record databases reach the disk (the profile, the local
// settings, the inbox's "messages"). Each is one binary file of redundant copies (the first intact
// copy wins), enciphered under a key derived from the text of the online client's device-identifier
// record (NyraDeviceId::ToString of the installation's user id), and marked as the game's own by
// the profile marker. Writing needs more than 10 MiB of free space; below that nothing is written
// and the previous file stays.
#include <cstdint>

#include "core/KivString.h"

class RecordDB;

class ProfileStorage {
 public:
  // A write needs more free bytes than this.
  static constexpr std::uint64_t kMinFreeSpace = 10485760;
  // Redundant copies of the profile and local settings, and of the inbox's messages.
  static constexpr std::uint32_t kProfileCopies = 4;
  static constexpr std::uint32_t kMessagesCopies = 2;

  // Gives the database its storage settings: the name, the binary layout, the number of copies and
  // the cipher with the device's key text.
  static void Configure(RecordDB& db, const kiv::String& name, std::uint32_t copies);
  // Adds the profile marker to the database and writes it; true when the new file replaced the old
  // one: false (nothing written) when the device has 10 MiB of free space or less, or when the
  // write failed (the old file stays).
  static bool Write(RecordDB& db);
  // Empties the database and reads its file. Unless forced, a database without the profile marker
  // is emptied again and reported as not loaded. A missing or damaged file loads nothing.
  static bool Read(RecordDB& db, bool forced);
  // The key text of the cipher: NyraDeviceId::ToString of the online client's device-identifier
  // record (four decimal words separated by blanks).
  static kiv::String KeyText();
};
