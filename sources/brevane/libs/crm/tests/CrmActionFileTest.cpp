// The CRM manager's action file: its envelope (JSON, DES blocks, base64), the plain form older
// versions left, what a second manager restores from it, the expiry of saved states against the
// server time, its atomic private writes (a save killed midway leaves the old file whole), the kept
// aside damaged file, and the pop-up list and its downloads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "CrmTestSupport.h"
#include "crm/CrmActionData.h"
#include "crm/CrmResult.h"
#include "sdkutils/Base64.h"
#include "testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(CrmActionDataTest, TheEnvelopePadsToWholeBlocksOnlyWhenNeeded) {
  struct Case {
    std::size_t textLength;  // the styled JSON text of a string: its quotes and a final newline
    std::size_t cipherLength;
  };
  for (const Case& c : {Case{16, 16}, Case{17, 24}, Case{8, 8}, Case{9, 16}}) {
    const Json::Value document(std::string(c.textLength - 3, 'x'));
    std::string text;
    ASSERT_TRUE(EncryptActionData(document, text));
    std::string cipher;
    ASSERT_EQ(sdkutils::Base64Decode(text, cipher), sdkutils::kBase64Done);
    EXPECT_EQ(cipher.size(), c.cipherLength) << c.textLength;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    Json::Value back;
    ASSERT_TRUE(DecryptActionData(text, back));
    EXPECT_EQ(back, document);
  }
  // Not base64, a length that is not whole blocks, nothing at all: refused.
  Json::Value untouched("kept");
  for (const std::string& text : {std::string("not base64!"), sdkutils::Base64Encode(std::string(12, 'a')),
                                  std::string(), sdkutils::Base64Encode(std::string(8, '\xff'))}) {
    EXPECT_FALSE(DecryptActionData(text, untouched)) << text;
    EXPECT_EQ(untouched, Json::Value("kept"));
  }
}

// The manager on a driven clock, its files in a temporary documents folder, the server time driven.
class CrmActionFileTest : public crmtest::CrmStage {
 protected:
  CrmActionFileTest() { Point(*manager_); }
  // The manager saves as it goes: before the folder does.
  ~CrmActionFileTest() override { manager_.reset(); }
  void Point(CrmManager& manager) {
    manager.documentsFolder = [this] { return dir_.Str() + "/"; };
    manager.requestServerTime = [this](CrmManager::ServerTimeAnswer answer) {
      ++serverTimeAsks_;
      if (serverTime_ >= 0) answer(serverTime_ > 0, serverTime_);
    };
  }
  fs::path ActionFile() const { return dir_.Path() / CrmManager::kActionFileName; }
  Json::Value FileDocument() const {
    Json::Value document;
    EXPECT_TRUE(DecryptActionData(Read(ActionFile()), document));
    return document;
  }

  testkit::TempDir dir_;
  std::int64_t serverTime_ = -1;  // -1 no answer, 0 an answer without a time
  int serverTimeAsks_ = 0;
};

constexpr const char* kConfig = R"({"fatigue_groups":[{"name":"g","limit":[{"max":1,"interval":3600}]}],
  "pointcut_actions":[
    {"id":"limited","frequency":1,"limit":[{"max":1,"interval":3600}],"type":"launch_store","pointcuts":[{"name":"a"}]},
    {"id":"tired","frequency":1,"fatigue_group":"g","type":"launch_store","pointcuts":[{"name":"b"}]},
    {"id":"tired_too","frequency":1,"fatigue_group":"g","type":"launch_store","pointcuts":[{"name":"c"}]}]})";

TEST_F(CrmActionFileTest, ASecondManagerRestoresImpressionsAndFatigue) {
  ASSERT_EQ(Apply(kConfig), 0);
  EXPECT_TRUE(Fire("a"));
  EXPECT_TRUE(Fire("b"));
  EXPECT_FALSE(Fire("a"));
  EXPECT_FALSE(Fire("c"));
  ASSERT_EQ(manager_->Pause(), 0);
  const Json::Value saved = FileDocument();
  ASSERT_EQ(saved["data"].size(), 1u) << saved.toStyledString();  // the fatigue-only campaign has no own limits
  EXPECT_EQ(saved["data"][0]["id"].asString(), "limited");
  EXPECT_EQ(saved["data"][0]["impressions"][0].asUInt(), now_);
  EXPECT_EQ(saved["data"][0]["expiry"].asUInt(), now_ + 3600);
  EXPECT_EQ(saved["data"][0]["toBeSerialize"].asBool(), false);
  EXPECT_EQ(saved["fatigue_groups"][0]["GroupName"].asString(), "g");
  EXPECT_EQ(saved["fatigue_groups"][0]["ImpressionArray"][0].asUInt(), now_);
  // The file is private.
  struct stat info {};
  ASSERT_EQ(stat(ActionFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  manager_.reset();
  manager_ = CrmManager::CreateInstance();
  ASSERT_TRUE(manager_);
  manager_->clock = [this] { return now_; };
  Point(*manager_);
  now_ += 60;
  ASSERT_EQ(Apply(kConfig), 0);
  EXPECT_EQ(manager_->SavedStateIds(), std::vector<std::string>{"limited"});
  // Both limits hold across the restart, and lift once their hour has passed.
  EXPECT_FALSE(Fire("a"));
  EXPECT_FALSE(Fire("c"));
  now_ += 3600;
  EXPECT_TRUE(Fire("a"));
  EXPECT_TRUE(Fire("c"));
}

TEST_F(CrmActionFileTest, APopUpThatOnlyFiredIsSavedAsPending) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[{"id":"pop","frequency":1,"type":"popup","popup_id":"p1",
       "pointcuts":[{"name":"a"}]}]})"),
            0);
  EXPECT_TRUE(Fire("a"));
  ASSERT_EQ(manager_->SerializeActions(), 0);
  const Json::Value saved = FileDocument();
  ASSERT_EQ(saved["data"].size(), 1u);
  EXPECT_TRUE(saved["data"][0]["impressions"].isArray());
  EXPECT_TRUE(saved["data"][0]["impressions"].empty());
  EXPECT_TRUE(saved["data"][0]["toBeSerialize"].asBool());
  // The campaigns' pop-ups are listed, one a line.
  EXPECT_EQ(Read(dir_.Path() / CrmManager::kPopupFileName), "p1\n");
}

TEST_F(CrmActionFileTest, PlainJsonIsReadAndTheServerTimeDropsExpiredStates) {
  Write(ActionFile(), R"({"data":[{"id":"old","expiry":100,"impressions":[50]},
                                 {"id":"new","expiry":5000,"impressions":[4000],"toBeSerialize":false},
                                 {"id":"bad","expiry":7000,"impressions":[1,"x"]}]})");
  struct Case {
    std::int64_t serverTime;
    std::vector<std::string> kept;
  };
  // "bad" stops at its impression that is not a number: its expiry is never read, so any server
  // time drops it.
  for (const Case& c : {Case{-1, {"old", "new", "bad"}}, Case{0, {"old", "new", "bad"}}, Case{1000, {"new"}}}) {
    SCOPED_TRACE(c.serverTime);
    serverTime_ = c.serverTime;
    const int asked = serverTimeAsks_;
    EXPECT_EQ(manager_->DeserializeActions(), 0);
    EXPECT_EQ(serverTimeAsks_, asked + 1);
    EXPECT_EQ(manager_->SavedStateIds(), c.kept);
  }
  // What stays is written back enciphered, expiry and all.
  ASSERT_EQ(manager_->SerializeActions(), 0);
  const Json::Value saved = FileDocument();
  ASSERT_EQ(saved["data"].size(), 1u);
  EXPECT_EQ(saved["data"][0]["id"].asString(), "new");
  EXPECT_EQ(saved["data"][0]["expiry"].asUInt(), 5000u);
  EXPECT_EQ(saved["data"][0]["impressions"][0].asUInt(), 4000u);
}

TEST_F(CrmActionFileTest, AnUnreadableFileIsKeptAsideAndAFreshStateStarts) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c :
       {Case{"twelve bytes", sdkutils::Base64Encode(std::string(12, 'a'))}, Case{"not base64", "%%% nothing %%%"},
        Case{"a JSON number", "1234"}, Case{"another key", sdkutils::Base64Encode(std::string(16, 'z'))}}) {
    SCOPED_TRACE(c.name);
    Write(ActionFile(), c.bytes);
    EXPECT_EQ(manager_->DeserializeActions(), CrmResult::kLoadFailed);
    EXPECT_FALSE(fs::exists(ActionFile()));
    EXPECT_EQ(Read(dir_.Path() / (std::string(CrmManager::kActionFileName) + ".damaged")), c.bytes);
    EXPECT_TRUE(manager_->SavedStateIds().empty());
  }
  // No file at all: the same code, nothing kept aside.
  fs::remove(dir_.Path() / (std::string(CrmManager::kActionFileName) + ".damaged"));
  EXPECT_EQ(manager_->DeserializeActions(), CrmResult::kLoadFailed);
  EXPECT_FALSE(fs::exists(dir_.Path() / (std::string(CrmManager::kActionFileName) + ".damaged")));
  // No documents folder: neither file can be written or read.
  manager_->documentsFolder = [] { return std::string(); };
  EXPECT_EQ(manager_->SerializeActions(), CrmResult::kSaveFailed);
  EXPECT_EQ(manager_->DeserializeActions(), CrmResult::kLoadFailed);
}

TEST_F(CrmActionFileTest, ASaveKilledMidwayLeavesTheOldFileWhole) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[{"id":"often","frequency":1,"type":"launch_store",
       "limit":[{"max":100000,"interval":100000000}],"pointcuts":[{"name":"a"}]}]})"),
            0);
  std::mt19937 random(139);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      // Every impression saves the file; the file grows with each.
      for (;;) {
        ++now_;
        bool fired = false;
        manager_->Trigger("a", fired, true, Json::Value(), 0);
        if (write(pipeFds[1], "x", 1) != 1) _exit(4);
      }
    }
    close(pipeFds[1]);
    char first = 0;
    ASSERT_EQ(read(pipeFds[0], &first, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipeFds[0]);
    const Json::Value document = FileDocument();
    ASSERT_EQ(document["data"].size(), 1u);
    EXPECT_GE(document["data"][0]["impressions"].size(), 1u);
    // Nothing half-written is left beside it either.
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == CrmManager::kActionFileName || name == CrmManager::kPopupFileName ||
                  name.find(".tmp") != std::string::npos)
          << name;
    }
  }
}

}  // namespace
