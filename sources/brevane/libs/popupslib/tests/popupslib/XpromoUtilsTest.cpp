// The promoted-game records in the shared keychain: the installed-games list and its reading, and
// the install notes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PopUpsStage.h"
#include "keychain/SdkKeychain.h"
#include "keychain/ShareKeychainStore.h"
#include "popupslib/xpromo/XpromoUtils.h"

namespace {

using popupstest::PopUpsStage;

class XpromoUtilsTest : public PopUpsStage {
 protected:
  // Reads the raw stored text, not the parsed set, so the cases can check the separators
  // themselves.
  static std::string List() { return ShareKeychainStore::Instance().GetString(XpromoUtils::kInstalledKey); }
};

// The library writes and a separate XpromoUtils reads, so both work on the same stored list. The
// first mark turns an empty list into ";A", which reads back as the empty code and "A"; marking
// either again changes nothing.
TEST_F(XpromoUtilsTest, MarkingFromNothingStoresASemicolonAndTheEmptyCodeThenCounts) {
  PopUpsLib& library = Make();
  XpromoUtils records;
  EXPECT_TRUE(records.GetInstalledGames().empty());
  library.MarkInstalled("A");
  EXPECT_EQ(List(), ";A");
  EXPECT_EQ(records.GetInstalledGames(), (std::set<std::string>{"", "A"}));
  library.MarkInstalled("");
  library.MarkInstalled("A");
  EXPECT_EQ(List(), ";A");
  EXPECT_TRUE(records.IsInstalled(""));
  EXPECT_FALSE(records.IsInstalled("B"));
}

TEST_F(XpromoUtilsTest, TheListReadsBackAndRemovalRewritesIt) {
  struct Case {
    const char* stored;
    std::set<std::string> read;
    const char* afterRemovingA;
  };
  // A leading semicolon yields an empty code but a trailing one does not, and the set merges
  // duplicates. Removing "A" from ";;A" leaves only the empty code, which is written back as empty
  // text.
  for (const Case& c : {Case{";A;B", {"", "A", "B"}, ";B"}, Case{"A;B;", {"A", "B"}, "B"}, Case{"A", {"A"}, ""},
                        Case{";;A", {"", "A"}, ""}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_EQ(sdkutils::KeychainSet(XpromoUtils::kInstalledKey, c.stored), 0);
    XpromoUtils records;
    EXPECT_EQ(records.GetInstalledGames(), c.read);
    records.RemoveInstalledGame("A");
    EXPECT_EQ(List(), c.afterRemovingA);
  }
}

TEST_F(XpromoUtilsTest, NotesAreKeptPerGameAndAMissingOneIsEmpty) {
  XpromoUtils records;
  EXPECT_EQ(records.GetInstallMessage("nobody"), "");
  records.SetInstallMessage("note-a", "A");
  records.SetInstallMessage("note-b", "B");
  EXPECT_EQ(records.GetInstallMessage("A"), "note-a");
  // Each note has its own item, keyed by "xpromo_msg_" plus the game code, so deleting one leaves
  // the others.
  EXPECT_EQ(ShareKeychainStore::Instance().GetString("xpromo_msg_B"), "note-b");
  records.DeleteInstallMessage("A");
  EXPECT_EQ(records.GetInstallMessage("A"), "");
  EXPECT_EQ(records.GetInstallMessage("B"), "note-b");
}

}  // namespace
