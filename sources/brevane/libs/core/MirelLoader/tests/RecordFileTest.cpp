// Record database files: the binary layout byte for byte (CRCs checked against zlib), damaged and
// inconsistent bodies, encipherment, redundant copies, the XML layout (against a file Python's
// xml.etree writes), the storage's atomic saves and its file names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "stream/AtomicFileStream.h"
#include "stream/MemoryStream.h"
#include "stream/RedundantStream.h"
#include "testkit/LittleEndian.h"
#include "testkit/LogCapture.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"

namespace {

// Gives the four bytes as text, so header fields, counts and sizes can be joined with + into whole
// files.
std::string Le32(std::uint32_t v) {
  std::string out;
  testkit::Put32(out, v);
  return out;
}

// The start value 0 is zlib's initial CRC, so one call covers the whole text. It is computed apart
// from the code under test, so an error in that code's checksum cannot cancel itself out.
std::uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A plain binary file around a body, sealed with zlib's CRC.
std::string PlainFile(const std::string& body) { return "\xED" + Le32(0) + Le32(ZlibCrc(body)) + body; }

// One binary record: name, type, size field, value bytes.
std::string RecordBytes(const std::string& name, std::uint8_t type, std::uint32_t size, const std::string& value) {
  // The size field is written as given and never worked out from the value, so a test can make the
  // two disagree: RecordBytes("b", 7, 1000, "xy") announces 1000 bytes and carries two.
  std::string out;
  testkit::PutText(out, name);
  out.push_back(static_cast<char>(type));
  out += Le32(size);
  return out + value;
}

// Takes the tree by non-const reference because saving can settle its storageType, as the layout
// test checks. The text is built from pointer and size, since the bytes hold zeros that would end
// a C string early.
std::string Save(RecordDB& db) {
  kiv::MemoryStream stream;
  db.Save(stream);
  return std::string(reinterpret_cast<const char*>(stream.Content().data), stream.Content().size);
}

// Settings that steer the read, such as cipherKey, redundancyCount and storageType, must be set on
// db before this call. The result is handed back unchecked so that tests can expect a refusal.
bool Load(RecordDB& db, const std::string& bytes) {
  kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return db.Load(stream);
}

// A tree with one record of every type, a nested tree among them.
void Fill(RecordDB& db) {
  // The values are picked to show losses: -5000000000 does not fit 32 bits, 0.75 and 0.125 are
  // exact in binary and can be compared with ==, and the blob holds a zero byte and 0xFF.
  db.Set("flag", RecordDB::Record::Bool(true));
  db.Set("big", RecordDB::Record::Int64(-5000000000LL));
  db.Set("count", RecordDB::Record::Int32(-7));
  db.Set("volume", RecordDB::Record::Float(0.75f));
  db.Set("ratio", RecordDB::Record::Double(0.125));
  db.Set("name", RecordDB::Record::String("Vexil"));
  db.Set("blob", RecordDB::Record::Binary("\x00\x01\xFF", 3));
  db.Set("list/first", RecordDB::Record::Int32(1));
  db.Set("list/second", RecordDB::Record::String("two"));
}

// Nine values were set but eight records are expected at the top, because list/first and
// list/second share the one tree "list".
void ExpectFilled(const RecordDB& db) {
  EXPECT_EQ(db.GetRecords().size(), 8u);
  EXPECT_TRUE(db.Find("flag").AsBool());
  EXPECT_EQ(db.Find("big").AsInt64(), -5000000000LL);
  EXPECT_EQ(db.Find("count").AsInt32(), -7);
  EXPECT_EQ(db.Find("volume").AsFloat(), 0.75f);
  EXPECT_EQ(db.Find("ratio").AsDouble(), 0.125);
  EXPECT_EQ(db.Find("name").text, "Vexil");
  // ASSERT leaves this helper before memcmp can read past a short blob. It ends only the helper,
  // so the calling test goes on.
  ASSERT_EQ(db.Find("blob").bytes.size, 3u);
  EXPECT_EQ(std::memcmp(db.Find("blob").bytes.data, "\x00\x01\xFF", 3), 0);
  EXPECT_EQ(db.Find("list/first").AsInt32(), 1);
  EXPECT_EQ(db.Find("list/second").text, "two");
}

TEST(RecordFile, BinaryLayoutByteForByte) {
  RecordDB empty;
  const std::string emptyFile = Save(empty);
  // 13 bytes: the marker ED, cipher mode 0 in four bytes, the CRC 0x2144DF1C with its low byte
  // first, and a record count of 0. The length is passed because the literal contains zeros.
  EXPECT_EQ(emptyFile, std::string("\xED\x00\x00\x00\x00\x1C\xDF\x44\x21\x00\x00\x00\x00", 13));
  EXPECT_EQ(empty.storageType, RecordDB::kStorageBinary);
  EXPECT_EQ(ZlibCrc(std::string(4, '\0')), 0x2144DF1Cu);

  RecordDB one;
  one.Set("a", RecordDB::Record::Int32(5));
  // Count 1, name length 1 in two bytes, 'a' (61), type 3, size 4, value 5: 4 + 2 + 1 + 1 + 4 + 4
  // = 16 bytes. The CRC in the header covers these bytes and not the marker or the mode.
  const std::string body("\x01\x00\x00\x00\x01\x00\x61\x03\x04\x00\x00\x00\x05\x00\x00\x00", 16);
  EXPECT_EQ(Save(one), std::string("\xED\x00\x00\x00\x00\xE8\x3B\x4A\x6D", 9) + body);
  EXPECT_EQ(ZlibCrc(body), 0x6D4A3BE8u);

  // Size fields: a string counts its length and 2; a tree 4 and its records' size fields.
  RecordDB sized;
  sized.Set("s", RecordDB::Record::String("abc"));
  sized.Set("t/i", RecordDB::Record::Int32(1));
  sized.Set("t/d", RecordDB::Record::Double(2));
  const std::string file = Save(sized);
  // The size is 3 letters + 2 for the length = 5. The literal is split because a hex escape
  // swallows the hex digits after it, so "\x00abc" would be read as a single escape.
  EXPECT_NE(file.find(RecordBytes("s", 6, 5,
                                  std::string("\x03\x00"
                                              "abc",
                                              5))),
            std::string::npos);
  // 4 for the tree's own count, 4 for the Int32 and 8 for the Double make 16; the inner names and
  // headers are not counted. The match ends at the count of 2, so it does not depend on which
  // inner record is written first.
  EXPECT_NE(file.find(RecordBytes("t", 8, 16, Le32(2))), std::string::npos);

  // Every type reads back.
  RecordDB full;
  Fill(full);
  RecordDB back;
  ASSERT_TRUE(Load(back, Save(full)));
  ExpectFilled(back);
  EXPECT_EQ(back.storageType, RecordDB::kStorageBinary);
  // The nested tree takes the layout of the file as well, not just the root.
  EXPECT_EQ(back.Find("list").tree->storageType, RecordDB::kStorageBinary);
}

// Names as a file holds them: a plain name is kept as it stands (letter case too); a name with a
// separator is read as a path, as records are set, so no record is named by the whole text.
TEST(RecordFile, RecordNamesWithSeparatorsReadAsPaths) {
  // The four records are "Plain", "outer/inner", "back\slash" and one with an empty name. Three
  // top-level names come out: both kinds of slash separate, and the empty name stores nothing
  // without failing the load.
  const std::string body = Le32(4) + RecordBytes("Plain", 3, 4, Le32(7)) + RecordBytes("outer/inner", 3, 4, Le32(8)) +
                           RecordBytes("back\\slash", 3, 4, Le32(9)) + RecordBytes("", 3, 4, Le32(10));
  RecordDB db;
  ASSERT_TRUE(Load(db, PlainFile(body)));
  EXPECT_EQ(db.Find("Plain").AsInt32(), 7);
  // The names are sorted before comparing, so the test does not rest on the order in which
  // GetRecords walks its records.
  std::vector<std::string> names;
  for (const auto& [name, record] : db.GetRecords()) names.emplace_back(name.CStr(), name.Length());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Plain", "back", "outer"}));
}

// Since even a change in the last record leaves nothing stored, the checksum has to be judged
// before records go into the tree. This differs from a body whose CRC fits, where the records
// ahead of a fault stay.
TEST(RecordFile, AnyFlippedByteFailsTheLoadAndLeavesTheTreeEmpty) {
  RecordDB full;
  Fill(full);
  const std::string file = Save(full);
  for (std::size_t at = 0; at < file.size(); ++at) {
    // The masks flip the lowest bit, the highest bit and all eight. None is zero, so the byte
    // really changes at each position, from the marker through mode and CRC to the end of the
    // body.
    for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
      std::string damaged = file;
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      RecordDB db;
      // The stale record shows that a refused load also clears what the tree held before.
      db.Set("stale", RecordDB::Record::Int32(1));
      EXPECT_FALSE(Load(db, damaged)) << at;
      EXPECT_TRUE(db.GetRecords().empty()) << at;
    }
  }
}

// PlainFile seals each body with a fitting CRC, so the checksum lets it through and the refusal
// has to come from reading the records themselves.
TEST(RecordFile, BodiesThatPassTheirCrcAreStillCheckedAgainstTheirLength) {
  const std::string good = RecordBytes("ok", 3, 4, Le32(1));
  // Tree records nested depth deep, the innermost empty.
  const auto nested = [](int depth) {
    // Depth 3 gives count 1, "t" with count 1, "t" with count 1, "t" with count 0. The trees carry
    // size field 0, and such a file still loads at a permitted depth, so the reader goes by a
    // tree's count and not by its size.
    std::string body = Le32(1);
    for (int i = 1; i < depth; ++i) body += RecordBytes("t", 8, 0, Le32(1));
    return body + RecordBytes("t", 8, 0, Le32(0));
  };
  // In most rows a sound record comes first and then a field promises more than follows: a string
  // length of 255 with two letters behind it, a name of nine letters with two, an int64 with four
  // of its eight bytes.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"count beyond the records", Le32(3) + good},
      {"count far beyond", Le32(0xFFFFFFFFu) + good},
      {"binary size beyond", Le32(2) + good + RecordBytes("b", 7, 1000, "xy")},
      {"string length beyond", Le32(2) + good +
                                   RecordBytes("s", 6, 5,
                                               std::string("\xFF\x00"
                                                           "ab",
                                                           4))},
      {"skipped size beyond", Le32(2) + good + RecordBytes("n", 9, 100, "")},
      {"name cut", Le32(2) + good +
                       std::string("\x09\x00"
                                   "ab",
                                   4)},
      {"int64 cut", Le32(2) + good + RecordBytes("l", 2, 8, "1234")},
      {"nested count beyond", Le32(2) + good + RecordBytes("t", 8, 0, Le32(5))},
      {"nested too deep", nested(RecordDB::kMaxDepth + 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDB db;
    EXPECT_FALSE(Load(db, PlainFile(c.body)));
    // What was stored before the fault stays.
    if (c.body.find(good) != std::string::npos) {
      // The deep nesting case carries no "ok" record, so it is left out of this check.
      EXPECT_EQ(db.Find("ok").AsInt32(), 1);
    }
  }

  // Types without a value step over their size; names with '/' nest; of two records with one
  // name the first stays; a name that is only separators stores nothing.
  RecordDB nest;
  // One level under the limit still loads, which shows that the refusal above comes from the depth
  // and not from the way these bodies are built.
  ASSERT_TRUE(Load(nest, PlainFile(nested(RecordDB::kMaxDepth - 1))));
  EXPECT_EQ(nest.Find("t/t/t").type, RecordDB::kTree);

  RecordDB db;
  ASSERT_TRUE(Load(db, PlainFile(Le32(6) + RecordBytes("none", 0, 3, "abc") + RecordBytes("odd", 12, 2, "zz") +
                                 RecordBytes("a/b", 3, 4, Le32(9)) + RecordBytes("dup", 3, 4, Le32(1)) +
                                 RecordBytes("DUP", 4, 4, Le32(0)) + RecordBytes("//", 3, 4, Le32(2)))));
  EXPECT_EQ(db.Find("none").type, RecordDB::kNone);
  EXPECT_TRUE(db.Exists("none"));
  EXPECT_EQ(db.Find("odd").type, 12u);
  EXPECT_EQ(db.Find("a/b").AsInt32(), 9);
  EXPECT_EQ(db.Find("dup").type, RecordDB::kInt32);
  // Six records are announced and four stay: none, odd, a and dup. "DUP" meets "dup" because names
  // are matched without regard to case, and "//" has no name left once its separators are gone.
  EXPECT_EQ(db.GetRecords().size(), 4u);
}

TEST(RecordFile, EncipheredFilesRoundTripAndTheirLengthsAreChecked) {
  RecordDB full;
  Fill(full);
  full.cipherMode = RecordDB::kCipherXtea;
  full.cipherKey = "a key of any length that is folded";
  const std::string file = Save(full);
  // The marker and the mode stay readable in front of the enciphered part. The reader needs them
  // to learn that a key is called for.
  EXPECT_EQ(file.substr(0, 5), std::string("\xED\x01\x00\x00\x00", 5));
  RecordDB back;
  // Only the key is given to the reader. The mode comes from the file, as the check on
  // back.cipherMode shows.
  back.cipherKey = full.cipherKey;
  ASSERT_TRUE(Load(back, file));
  ExpectFilled(back);
  EXPECT_EQ(back.cipherMode, RecordDB::kCipherXtea);
  RecordDB wrong;
  wrong.cipherKey = "another key";
  EXPECT_FALSE(Load(wrong, file));

  // A sealed body of 16 bytes is enciphered to 24; L is 28.
  RecordDB small;
  // The body is 4 for the count, 2 + 1 for the name, 1 for the type and 4 for a size of 0, so 12;
  // its CRC makes 16. That is already a multiple of XTEA's 8-byte block, yet one more block is
  // written. L counts the 24 bytes and the 4 of N.
  small.Set("a", RecordDB::Record::Typed(0));
  small.cipherMode = RecordDB::kCipherXtea;
  const std::string smallFile = Save(small);
  ASSERT_EQ(smallFile.size(), 1u + 4 + 8 + 24);
  EXPECT_EQ(testkit::Get32(smallFile, 5), 28u);
  EXPECT_EQ(testkit::Get32(smallFile, 9), 16u);

  const std::string head = file.substr(0, 5);
  // L stands at offset 5, N at 9 and the enciphered bytes E from 13. N is the length of CRC and
  // body before encipherment.
  const std::uint32_t block = testkit::Get32(file, 5), sealed = testkit::Get32(file, 9);
  const std::string rest = file.substr(13);
  // Each row takes the good file and spoils one relation. 0x2000001 is 32 MiB plus one byte, and
  // the first such row appends that many zeros, so the data is long enough and only the limit can
  // refuse it. With N = 2, L = 12 still matches the 8 bytes kept.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"L past the data", head + Le32(block + 8) + Le32(sealed) + rest},
      {"L over 32 MiB", head + Le32(0x2000001) + Le32(sealed) + rest + std::string(0x2000001, '\0')},
      {"N over 32 MiB", head + Le32(block) + Le32(0x2000001) + rest},
      {"E not L - 4", head + Le32(block) + Le32(sealed + 8) + rest},
      {"N below a CRC", head + Le32(12) + Le32(2) + rest.substr(0, 8)},
      {"L below 4", head + Le32(2) + Le32(sealed) + rest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDB db;
    // The right key is set, so the refusal cannot be put down to a wrong one.
    db.cipherKey = full.cipherKey;
    EXPECT_FALSE(Load(db, c.file));
  }
}

TEST(RecordFile, ADamagedCipherModeIsNotKeptSoTheNextSaveKeepsTheRecords) {
  RecordDB db;
  db.cipherMode = RecordDB::kCipherXtea;
  db.cipherKey = "k";
  std::string damaged = PlainFile(Le32(0));
  // Byte 1 is the low byte of the mode; 7 is neither 0 for plain nor 1 for kCipherXtea.
  damaged[1] = 7;
  EXPECT_FALSE(Load(db, damaged));
  // The mode set before the load survives the refusal. Were the 7 taken over, the next save would
  // run under a mode that came from a damaged file.
  EXPECT_EQ(db.cipherMode, RecordDB::kCipherXtea);
  db.Set("kept", RecordDB::Record::Int32(3));
  RecordDB back;
  back.cipherKey = "k";
  ASSERT_TRUE(Load(back, Save(db)));
  EXPECT_EQ(back.Find("kept").AsInt32(), 3);

  // A mode set by hand to anything but plain is written enciphered, never without its records.
  db.cipherMode = 5;
  RecordDB again;
  again.cipherKey = "k";
  // The reader is given just the key, so the mode that went into the file must be one it knows,
  // not the 5 set above.
  ASSERT_TRUE(Load(again, Save(db)));
  EXPECT_EQ(again.Find("kept").AsInt32(), 3);
}

TEST(RecordFile, FourCopiesAreReadPastADamagedFirstOne) {
  RecordDB full;
  Fill(full);
  // The count is a setting of the tree, not something the reader is shown to find out: writer and
  // reader both set 4 here.
  full.redundancyCount = 4;
  const std::string file = Save(full);
  // The first copy's data follows the first data marker.
  const std::string marker(reinterpret_cast<const char*>(kiv::RedundantStream::DataMarker()),
                           kiv::RedundantStream::kDataMarkerSize);
  const std::size_t first = file.find(marker);
  ASSERT_NE(first, std::string::npos);
  std::string damaged = file;
  // 20 bytes past the marker lies inside the first copy's data. XOR with 0x55 changes the byte
  // whatever its value, where storing a fixed value might not.
  damaged[first + marker.size() + 20] = static_cast<char>(damaged[first + marker.size() + 20] ^ 0x55);
  RecordDB back;
  back.redundancyCount = 4;
  ASSERT_TRUE(Load(back, damaged));
  ExpectFilled(back);
  // With every copy damaged nothing loads.
  std::string allDamaged = file;
  int copies = 0;
  // The search runs over the untouched file while the changes go into allDamaged, so a changed
  // byte can neither hide a marker nor form a new one.
  for (std::size_t at = file.find(marker); at != std::string::npos; at = file.find(marker, at + 1), ++copies) {
    allDamaged[at + marker.size() + 20] = static_cast<char>(file[at + marker.size() + 20] ^ 0x55);
  }
  // A redundancyCount of 4 means four copies in all, not one original and four more.
  EXPECT_EQ(copies, 4);
  RecordDB none;
  none.redundancyCount = 4;
  EXPECT_FALSE(Load(none, allDamaged));

  // Redundancy keeps the binary layout: asking for XML is refused with its line.
  testkit::LogCapture log;
  // back still has redundancyCount 4, which is why the request is turned down. The capture is set
  // up first so that the line is caught.
  back.SetStorageType(RecordDB::kStorageXml);
  EXPECT_EQ(back.storageType, RecordDB::kStorageBinary);
  EXPECT_TRUE(log.Contains("Redundancy only works with BINARY formats. Format left to BINARY."));
  // And a file that is not binary is not read as a binary body.
  RecordDB xmlReader;
  xmlReader.redundancyCount = 4;
  EXPECT_FALSE(Load(xmlReader, "<root><record id=\"a\" type=\"3\" value=\"1\"/></root>"));
  EXPECT_TRUE(xmlReader.GetRecords().empty());
}

TEST(RecordFile, LayoutsAreFixedOnceChosen) {
  RecordDB binary;
  Fill(binary);
  const std::string binaryFile = Save(binary);
  RecordDB xml;
  Fill(xml);
  xml.storageType = RecordDB::kStorageXml;
  const std::string xmlFile = Save(xml);

  // The storageType a tree has before the load decides what it accepts: unset takes either layout
  // and then keeps the one it found, a chosen one refuses the other.
  const struct {
    std::uint32_t storage;
    bool readsBinary, readsXml;
  } cases[] = {{RecordDB::kStorageUnset, true, true},
               {RecordDB::kStorageBinary, true, false},
               {RecordDB::kStorageXml, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storage);
    // Each file gets a new tree, since a successful load settles the storageType and would change
    // the outcome of the second one.
    RecordDB a;
    a.storageType = c.storage;
    EXPECT_EQ(Load(a, binaryFile), c.readsBinary);
    RecordDB b;
    b.storageType = c.storage;
    EXPECT_EQ(Load(b, xmlFile), c.readsXml);
    if (c.readsXml) {
      ExpectFilled(b);
      EXPECT_EQ(b.storageType, RecordDB::kStorageXml);
      EXPECT_EQ(b.Find("list").tree->storageType, RecordDB::kStorageXml);
    }
  }
  RecordDB empty;
  // No bytes, a foreign root element and XML that breaks off inside a tag are each refused.
  EXPECT_FALSE(Load(empty, ""));
  EXPECT_FALSE(Load(empty, "<notroot/>"));
  EXPECT_FALSE(Load(empty, "<root><record"));
}

TEST(RecordFile, XmlLayoutAsWritten) {
  RecordDB db;
  db.storageType = RecordDB::kStorageXml;
  // One record under one tree leaves a single possible order, so the whole text can be compared. A
  // tree is written as an element with children and no value attribute.
  db.Set("list/n", RecordDB::Record::Int64(-5));
  const std::string text = Save(db);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\"?>\n"
            "<root>\n"
            "\t<record id=\"list\" type=\"8\">\n"
            "\t\t<record id=\"n\" type=\"2\" value=\"-5\" />\n"
            "\t</record>\n"
            "</root>\n");

  RecordDB values;
  values.storageType = RecordDB::kStorageXml;
  values.Set("f", RecordDB::Record::Float(0.1f));
  values.Set("d", RecordDB::Record::Double(3.14159265358979));
  values.Set("b", RecordDB::Record::Binary("hi!", 3));
  values.Set("e", RecordDB::Record::Binary("", 0));
  values.Set("nine", RecordDB::Record::Typed(9));
  values.Set("yes", RecordDB::Record::Bool(true));
  RecordDB back;
  ASSERT_TRUE(Load(back, Save(values)));
  EXPECT_EQ(back.Find("f").AsFloat(), 0.1f);
  // The text form of a double keeps six digits here, so 3.14159265358979 comes back as 3.14159.
  // 0.1f survives because its short text reads back as the same float.
  EXPECT_EQ(back.Find("d").AsDouble(), 3.14159);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Find("b").bytes.data), 3), "hi!");
  // An empty binary value keeps its type and does not fall back to a record without one.
  EXPECT_EQ(back.Find("e").type, RecordDB::kBinary);
  EXPECT_EQ(back.Find("e").bytes.size, 0u);
  EXPECT_EQ(back.Find("nine").type, 9u);
  EXPECT_TRUE(back.Find("yes").AsBool());

  // A type code without a value has size field 0 in the binary layout.
  back.storageType = RecordDB::kStorageBinary;
  EXPECT_NE(Save(back).find(RecordBytes("nine", 9, 0, "")), std::string::npos);
}

TEST(RecordFile, XmlWrittenByPythonReadsWithEveryType) {
  testkit::TempDir dir;
  const std::string path = dir.Str() + "/records.xml";
  const std::string script = R"(
import sys, base64, xml.etree.ElementTree as ET
root = ET.Element('root')
def rec(parent, id, type, value=None):
    e = ET.SubElement(parent, 'record')
    if id is not None: e.set('id', id)
    if type is not None: e.set('type', str(type))
    if value is not None: e.set('value', value)
    return e
for name, v in [('bt', 't'), ('bY', 'Yes'), ('b1', '1'), ('b0', '0'), ('bf', 'false')]:
    rec(root, name, 1, v)
rec(root, 'i32', 3, '-2147483648')
rec(root, 'i64', 2, '-5')
rec(root, 'f', 4, '0.1')
rec(root, 'd', 5, '2.5e-3')
rec(root, 's', 6, 'caf\u00e9')
rec(root, 'missing', 3)
b = rec(root, 'bin', 7)
b.text = base64.b64encode(b'\x00\xffpy').decode()
t = rec(root, 'tree', 8)
rec(t, 'inner', 3, '42')
rec(root, 'untyped', None, '7')
rec(root, 'nine', 9, 'ignored')
rec(root, None, 3, '1')
ET.SubElement(root, 'other').set('id', 'skipped')
ET.ElementTree(root).write(sys.argv[1], encoding='utf-8', xml_declaration=True)
)";
  // With -c, the argument after the script arrives as sys.argv[1], the path the script writes to.
  const testkit::ToolResult run = testkit::RunTool({"python3", "-c", script, path});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  RecordDB db;
  db.directory = (dir.Str() + "/").c_str();
  db.name = "records.xml";
  // No layout is chosen beforehand; the load goes through the storage by directory and name, and
  // the layout is recognised from the content.
  ASSERT_TRUE(db.GetStorage().Load(db));
  EXPECT_EQ(db.storageType, RecordDB::kStorageXml);
  const struct {
    const char* name;
    bool value;
  } bools[] = {{"bt", true}, {"bY", true}, {"b1", true}, {"b0", false}, {"bf", false}};
  for (const auto& b : bools) {
    EXPECT_EQ(db.Find(b.name).type, RecordDB::kBool) << b.name;
    EXPECT_EQ(db.Find(b.name).AsBool(), b.value) << b.name;
  }
  // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is applied
  // only after the number is read.
  EXPECT_EQ(db.Find("i32").AsInt32(), -2147483647 - 1);
  EXPECT_EQ(db.Find("i64").AsInt64(), -5);
  EXPECT_EQ(db.Find("f").AsFloat(), 0.1f);
  EXPECT_EQ(db.Find("d").AsDouble(), 2.5e-3);
  EXPECT_EQ(db.Find("s").text, "caf\xC3\xA9");
  // A record with a type but no value attribute is kept and reads as zero.
  EXPECT_EQ(db.Find("missing").type, RecordDB::kInt32);
  EXPECT_EQ(db.Find("missing").AsInt32(), 0);
  ASSERT_EQ(db.Find("bin").bytes.size, 4u);
  EXPECT_EQ(std::memcmp(db.Find("bin").bytes.data, "\x00\xFFpy", 4), 0);
  EXPECT_EQ(db.Find("tree/inner").AsInt32(), 42);
  EXPECT_EQ(db.Find("tree").tree->storageType, RecordDB::kStorageXml);
  // Without a type attribute the record exists as kNone, though it carried the value 7.
  EXPECT_EQ(db.Find("untyped").type, RecordDB::kNone);
  EXPECT_EQ(db.Find("nine").type, 9u);
  EXPECT_FALSE(db.Exists("skipped"));
  // Five bools, then i32, i64, f, d, s, missing, bin, tree, untyped and nine make 15. The record
  // without an id and the element called "other" are not stored.
  EXPECT_EQ(db.GetRecords().size(), 15u);
}

// Gives each test its own temporary directory and a tree that points into it.
class RecordStorageTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    db_.directory = (dir_.Str() + "/").c_str();
    // The capital letter matters: the tests look on disk for "debugsettings".
    db_.name = "debugSettings";
  }
  RecordDB db_;
};

TEST_F(RecordStorageTest, TheFileNameIsLowerCasedAndExistsAgrees) {
  EXPECT_FALSE(db_.GetStorage().Exists(db_));
  EXPECT_FALSE(db_.GetStorage().Load(db_));
  db_.Set("x", RecordDB::Record::Int32(1));
  EXPECT_TRUE(db_.GetStorage().Save(db_));
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "debugsettings"));
  // A finished save leaves no temporary file beside the real one.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "debugsettings_tmp"));
  EXPECT_TRUE(db_.GetStorage().Exists(db_));
  RecordDB back;
  back.directory = db_.directory;
  back.name = "DEBUGSETTINGS";
  ASSERT_TRUE(back.GetStorage().Load(back));
  EXPECT_EQ(back.Find("x").AsInt32(), 1);
  EXPECT_TRUE(db_.GetStorage().Remove(db_));
  EXPECT_FALSE(db_.GetStorage().Exists(db_));
  // A second Remove has nothing to delete and says so.
  EXPECT_FALSE(db_.GetStorage().Remove(db_));
  // A directory of that name is not a record file.
  std::filesystem::create_directory(dir_.Path() / "debugsettings");
  EXPECT_FALSE(db_.GetStorage().Exists(db_));
}

TEST_F(RecordStorageTest, AWriterKilledBeforeItsLastCloseLeavesTheOldFile) {
  db_.redundancyCount = 4;
  db_.cipherMode = RecordDB::kCipherXtea;
  db_.cipherKey = "key";
  db_.Set("generation", RecordDB::Record::Int32(1));
  db_.GetStorage().Save(db_);
  const std::string before = dir_.Read("debugsettings");
  ASSERT_FALSE(before.empty());

  // The child works on its own copy of db_, so generation 2 never reaches the parent's tree; the
  // two share just the directory on disk.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The save of a new generation runs whole, but the file's last close never comes.
    db_.Set("generation", RecordDB::Record::Int32(2));
    kiv::AtomicFileStream stream;
    stream.OpenFile(db_.GetFullPath(), kiv::kWriteMode);
    stream.Open();
    db_.Save(stream);
    // SIGKILL cannot be caught, so no destructor runs and the stream is not closed on the way out.
    // A normal return would close it and also let the child run on through the test program.
    kill(getpid(), SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Confirms that the child died by the signal; an ordinary exit would mean the interruption was
  // never tested.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(dir_.Read("debugsettings"), before);
  RecordDB back;
  back.directory = db_.directory;
  back.name = db_.name;
  // The reader has to be given the count and the key again. The cipher mode is left out because
  // the file names it.
  back.redundancyCount = 4;
  back.cipherKey = "key";
  ASSERT_TRUE(back.GetStorage().Load(back));
  EXPECT_EQ(back.Find("generation").AsInt32(), 1);
}

TEST_F(RecordStorageTest, AFileThatCannotBeWrittenLeavesThePreviousOne) {
  db_.Set("x", RecordDB::Record::Int32(1));
  db_.GetStorage().Save(db_);
  const std::string before = dir_.Read("debugsettings");
  // The temporary file's place is taken by a directory: the write fails and is logged.
  std::filesystem::create_directory(dir_.Path() / "debugsettings_tmp");
  testkit::LogCapture log;
  db_.Set("x", RecordDB::Record::Int32(2));
  // The caller learns that nothing landed (a saver keeps its change to try again).
  EXPECT_FALSE(db_.GetStorage().Save(db_));
  // The tree in memory now holds 2 while the file still has the bytes saved for 1.
  EXPECT_EQ(dir_.Read("debugsettings"), before);
  EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
