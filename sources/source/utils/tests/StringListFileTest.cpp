// String list files: the names in their order with their case and repeats, an empty list, a file
// that is not there, and a count larger than the file can hold.
#include "utils/StringListFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"

namespace {

// The file's bytes: the count, then each name with its 16-bit length (little-endian).
std::string ListBytes(std::uint32_t count, const std::vector<std::string>& names) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
  for (const std::string& name : names) {
    bytes += static_cast<char>(name.size() & 0xFF);
    bytes += static_cast<char>((name.size() >> 8) & 0xFF);
    bytes += name;
  }
  return bytes;
}

std::vector<std::string> Texts(const std::vector<kiv::String>& list) {
  std::vector<std::string> texts;
  for (const kiv::String& name : list) texts.emplace_back(name.View());
  return texts;
}

class StringListFileTest : public testkit::MountedDirTest {};

TEST_F(StringListFileTest, TheNamesInTheirOrderWithTheirCaseAndRepeats) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
  };
  const std::vector<std::string> models = {"Ring_opt.kob", "tree.kob", "ring_opt.kob", "Ring_opt.kob"};
  for (const Case& c : {Case{"empty", ListBytes(0, {}), {}}, Case{"models", ListBytes(4, models), models},
                        Case{"trailing bytes", ListBytes(1, {"a", "b"}), {"a"}}}) {
    SCOPED_TRACE(c.name);
    File("list.fl", c.bytes);
    std::vector<kiv::String> list = {kiv::String("before")};
    ReadStringListFile(list, kiv::String("list.fl"));
    EXPECT_EQ(Texts(list), c.names);
  }
}

TEST_F(StringListFileTest, AMissingFileLeavesTheListAsItWasWithoutALogLine) {
  testkit::LogCapture log;
  std::vector<kiv::String> list = {kiv::String("kept")};
  ReadStringListFile(list, kiv::String("opt_models.fl"));
  EXPECT_EQ(Texts(list), std::vector<std::string>{"kept"});
  EXPECT_EQ(log.Lines().size(), 0u);
}

// A count the bytes cannot hold is capped with a log line; a name cut by the end of the file ends
// the list.
TEST_F(StringListFileTest, ACountBeyondTheBytesStopsAtTheEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
    std::size_t logLines;
  };
  std::string cut = ListBytes(3, {"first", "second"});
  cut.resize(cut.size() - 2);  // the second name loses its last two bytes
  for (const Case& c :
       {Case{"huge count", ListBytes(0xFFFFFFFFu, {"only"}), {"only"}, 1}, Case{"cut name", cut, {"first"}, 0}}) {
    SCOPED_TRACE(c.name);
    testkit::LogCapture log;
    File("list.fl", c.bytes);
    std::vector<kiv::String> list;
    ReadStringListFile(list, kiv::String("list.fl"));
    EXPECT_EQ(Texts(list), c.names);
    EXPECT_EQ(log.Count("[ReadStringListFile] 'list.fl' announces"), c.logLines);
  }
}

}  // namespace
