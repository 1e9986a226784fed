#pragma once
// The two faces the profile's neighbours show it. DataDB: the base of the objects that read the game
// design database at start-up (each reads the document through its own operation, which the Game
// calls). RecordSerializable: an object that writes itself into the player's profile records and
// reads itself back; the player profile calls the parts registered with it on every save and load.
#include "core/TypeIdentity.h"

class RecordDB;

class DataDB {
  DECLARE_ROOT_TYPE_IDENTITY(DataDB, "DataDB")
 public:
  virtual ~DataDB() = default;
};

class RecordSerializable {
  DECLARE_ROOT_TYPE_IDENTITY(RecordSerializable, "RecordSerializable")
 public:
  virtual ~RecordSerializable() = default;
  // Writes the object's records into the profile's record database.
  virtual void SaveToRecord(RecordDB& records) = 0;
  // Reads them back; missing or mistyped records take the object's fallbacks.
  virtual void LoadFromRecord(RecordDB& records) = 0;
  // Runs once every part of a profile load has read its records.
  virtual void AfterProfileLoad() {}
  // A new game or a save reset, after the part read the empty tree (a part whose absent records
  // leave its values as they were empties them here).
  virtual void OnProfileReset() {}
};
