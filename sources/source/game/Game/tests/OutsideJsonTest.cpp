// Every reader of outside JSON (files shipped or downloaded, cached copies, server answers) over
// deep, wide and truncated documents: none ends the process. A reader that parses with recursion
// (JsonCpp) or hands its documents to recursive code refuses nesting past the stated depth with a
// log line; the readers that parse iteratively and walk their documents without recursion (the
// compliance library, the audio bundle index) take any depth.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Bramlib/SocialEvent.h"
#include "GO/GameOptions/GameOptions.h"
#include "Legal/Ecomm.h"
#include "Legal/ResultCode.h"
#include "Legal/Utils.h"
#include "TogglesManager/TogglesManager.h"
#include "consentwrapper/ConsentState.h"
#include "pell_json.h"
#include "promotion/InGameBrowserTexts.h"
#include "testkit/LogCapture.h"
#include "text/Json.h"
#include "text/TextFormats.h"
#include "vtwebtools/Json.h"

namespace {

struct Reader {
  const char* name;
  // A document the reader takes, with the given JSON value as one more member of its root.
  std::function<std::string(const std::string& pad)> document;
  // Whether the reader took the text.
  std::function<bool(const std::string& text)> accepts;
  // Parses and walks without recursion: any depth is taken.
  bool anyDepth;
  // The widest array and the deepest nesting that keep the document within the reader's size cap.
  std::size_t wide = 200000;
  std::size_t deep = 100000;
};

std::string Wrapped(const char* members, const std::string& pad) {
  return std::string("{") + members + "\"pad\":" + pad + "}";
}

std::vector<Reader> Readers() {
  return {
      {"the compliance library's documents (configuration, its cache, answers)",
       [](const std::string& pad) { return Wrapped("\"LegislationVersion\":\"21.0.0\",", pad); },
       [](const std::string& text) {
         rapidjson::Document document;
         return Legal::Utils::ParseJsonObject(text, document);
       },
       true},
      {"the commerce service's play-time answer",
       [](const std::string& pad) { return Wrapped("\"remaining_time\":77,", pad); },
       [](const std::string& text) {
         std::int64_t remaining = 0, stamp = 0;
         bool holiday = false;
         return Legal::Ecomm::JudgePlayTime(200, text, remaining, holiday, stamp) == Legal::SUCCESS && remaining == 77;
       },
       true},
      {"the online documents (services, CRM files and configuration, saves, inbox, store catalogue)",
       [](const std::string& pad) { return Wrapped("\"k\":1,", pad); },
       [](const std::string& text) {
         Json::Value value;
         return vtwebtools::JsonReader::Parse(value, text) == 0 && value["k"].asInt() == 1;
       },
       false},
      {"the online service answers read strictly", [](const std::string& pad) { return Wrapped("\"k\":1,", pad); },
       [](const std::string& text) {
         Json::Value value;
         return vtwebtools::JsonReader::ParseStrict(value, text) == 0 && value["k"].asInt() == 1;
       },
       false},
      {"the in-game browser's news answer",
       [](const std::string& pad) { return Wrapped("\"success\":true,\"news\":3,", pad); },
       [](const std::string& text) {
         const NewsAnswer answer = ReadNewsAnswer(text, "news");
         return answer.valid && answer.value == 3;
       },
       false, 1000, 600},
      {"the game options' profile file (shipped, saved or downloaded)",
       [](const std::string& pad) { return Wrapped("\"header\":{\"library_version\":1},", pad); },
       [](const std::string& text) {
         Json::Value root;
         return GameOptions::ParseProfileJson(text, root);
       },
       false},
      {"the resolution profiles",
       [](const std::string& pad) { return Wrapped("\"RES_2\":{\"deviceScaleCoeff\":3.5},", pad); },
       [](const std::string& text) {
         TogglesInputs inputs;
         inputs.resolutionProfiles = text;
         return TogglesManager(inputs).deviceScaleCoeff == 3.5f;
       },
       false},
      {"the community events", [](const std::string& pad) { return Wrapped("\"status\":1,", pad); },
       [](const std::string& text) {
         vtotv3::JsonDocument document;
         return SocialEvent::ParseOutside(text, document);
       },
       false},
      {"the stored consent state",
       [](const std::string& pad) { return Wrapped("\"version\":1,\"purposes\":{},\"vendors\":{},", pad); },
       [](const std::string& text) { return consentwrapper::ReadConsentState(text).has_value(); }, false},
      {"the locale files", [](const std::string& pad) { return Wrapped("\"code\":\"en\",", pad); },
       [](const std::string& text) {
         rapidjson::Document document;
         return kiv::ParseJsonBytes(text.data(), text.size(), document) && document.IsObject();
       },
       false},
      {"the audio bundle index", [](const std::string& pad) { return Wrapped("\"tone\":{},", pad); },
       [](const std::string& text) {
         std::vector<char> buffer(text.begin(), text.end());
         buffer.push_back('\0');
         pell::JsonBlockAllocator allocator(4096);
         const pell::JsonValue* root = pell::JsonParse(buffer.data(), nullptr, nullptr, nullptr, &allocator);
         return root != nullptr && root->type == pell::JsonType::Object;
       },
       true},
  };
}

std::string DeepArrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

std::string DeepObjects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
  text += "0";
  return text + std::string(levels, '}');
}

std::string WideArray(std::size_t elements) {
  std::string text = "[";
  for (std::size_t i = 0; i < elements; ++i) text += i ? ",0" : "0";
  return text + "]";
}

TEST(OutsideJson, NoDepthOrSizeEndsAReaderAndDeepNestingIsRefusedPastTheStatedDepth) {
  constexpr std::size_t kLimit = kiv::json::kMaxDepth;
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    // The document's root is one level: a pad of kLimit - 1 arrays reaches the limit exactly.
    EXPECT_TRUE(reader.accepts(reader.document(DeepArrays(kLimit - 1)))) << "nesting at the limit";
    EXPECT_TRUE(reader.accepts(reader.document(WideArray(reader.wide)))) << "a wide document";

    testkit::LogCapture log;
    EXPECT_EQ(reader.accepts(reader.document(DeepArrays(kLimit))), reader.anyDepth) << "one level past the limit";
    EXPECT_EQ(reader.accepts(reader.document(DeepArrays(reader.deep))), reader.anyDepth) << "deep arrays";
    EXPECT_EQ(reader.accepts(reader.document(DeepObjects(reader.deep))), reader.anyDepth) << "deep objects";
    if (!reader.anyDepth) {
      EXPECT_GE(log.Count("deeper than 128 levels: refused"), 3u);
    }

    const std::string wide = reader.document(WideArray(reader.wide));
    EXPECT_FALSE(reader.accepts(wide.substr(0, wide.size() / 2))) << "a truncated document";
    EXPECT_FALSE(reader.accepts(std::string(262144, '['))) << "brackets that never close";
    EXPECT_FALSE(reader.accepts(reader.document(std::string(reader.deep, '[')))) << "a member that never closes";
  }
}

}  // namespace
