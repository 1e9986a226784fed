#pragma once
// The validity marker of every record file the game writes (settings and save game): a fixed text
// under the key "player". A loaded file without that exact record is not one of ours, or was reset.
#include "core/KivString.h"

class RecordDB;

class ProfileMarker {
 public:
  static const kiv::String kKey;     // "player"
  static const char* const kMarker;  // 36 characters in UUID form

  // Stores the marker, replacing any earlier record under the key.
  static void Write(RecordDB& db);
  // Whether the record under the key is a string equal to the marker.
  static bool Check(const RecordDB& db);
};
