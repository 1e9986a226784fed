#pragma once
// The storage of a RecordDB: one file, the tree's directory followed by its name, written
// atomically (to the name plus "_tmp", then moved over the file), so an interrupted save leaves the
// previous file. The stream layer lower-cases the file-name part of every path it opens.
//
// Binary layout (little-endian; a string is a 16-bit length and that many bytes):
//   marker 0xED; cipher mode (u32): 0 plain, otherwise enciphered.
//   Plain: the sealed body: the CRC-32 (zlib's) of the body, then the body.
//   Enciphered: L (u32) = 4 + E; N (u32), the sealed body's length; E bytes: the sealed body
//   zero-padded to E = (N div 8 + 1) * 8 bytes and enciphered with XTEA under the cipher key.
//   Body: record count (u32), then each record: name (string), type (u8), size (u32), value:
//     bool, int32, float 4 bytes; int64, double 8; string: a string (size = length + 2); binary:
//     size bytes; tree: a nested body (size = 4 + the nested records' size fields); none and codes
//     above 8: nothing (size 0; a reader steps over size bytes).
//   With a redundancy count the whole file is written as that many checked copies (2 to 100), of
//   which a reader takes the first intact one.
//
// XML layout: a "root" element holding one "record" element per record with the attributes "id"
// (the name), "type" (the code) and "value" (none for binary and tree records; "%g" for float and
// double); a binary record's bytes are its base64 text, a tree record's records are its children.
#include "core/KivString.h"
#include "stream/AtomicFileStream.h"

class RecordDB;

class RecordStorage {
 public:
  virtual ~RecordStorage() = default;
  // True when the tree's file was replaced.
  virtual bool Save(RecordDB& tree) = 0;
  virtual bool Load(RecordDB& tree) = 0;
  virtual bool Remove(RecordDB& tree) = 0;
  virtual bool Exists(RecordDB& tree) = 0;
};

class RecordFileStorage : public RecordStorage {
 public:
  // Opens the file for writing and saves the tree into it; true when the new file replaced the old
  // one. A file that cannot be opened is logged, and the previous file stays.
  bool Save(RecordDB& tree) override;
  // Opens the file and loads the tree from it; false when it cannot be opened or does not load.
  bool Load(RecordDB& tree) override;
  // Deletes the file; true when one was deleted.
  bool Remove(RecordDB& tree) override;
  // Whether the file the tree would open exists (the path normalised as opening does).
  bool Exists(RecordDB& tree) override;

 private:
  kiv::AtomicFileStream stream_;
};
