// Which addresses pages and answers may open, and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webview/NavigationPolicy.h"

namespace {

// Each row pairs an address with the scheme it must classify as and the text that must remain.
// Letter case in the scheme does not matter. For a recognised scheme other than web and
// about:blank, the rest is what follows the first colon, so "goto:3" leaves "3"; web, about:blank
// and unrecognised addresses come back whole, and invalid ones leave nothing.
TEST(NavigationPolicyTest, LinksAreClassifiedByTheirScheme) {
  const struct {
    // A std::string rather than a char pointer, so that a row can hold a zero byte: the last one
    // passes its length of 7, since a plain literal would end at the zero and read as a valid
    // "exit:".
    std::string url;
    LinkScheme scheme;
    std::string rest;
  } cases[] = {
      {"about:blank", LinkScheme::kAboutBlank, "about:blank"},
      {"About:Blank", LinkScheme::kAboutBlank, "About:Blank"},
      {"about:config", LinkScheme::kOther, "about:config"},
      {"brevane-package://a1/index.html?x=1", LinkScheme::kPackage, "//a1/index.html?x=1"},
      {"file:///etc/passwd", LinkScheme::kFile, "///etc/passwd"},
      {"https://example.test/a", LinkScheme::kWeb, "https://example.test/a"},
      {"HTTP://example.test", LinkScheme::kWeb, "HTTP://example.test"},
      {"exit:", LinkScheme::kExit, ""},
      {"EXIT:now", LinkScheme::kExit, "now"},
      {"goto:3", LinkScheme::kGoto, "3"},
      {"autoexit:x", LinkScheme::kAutoExit, "x"},
      {"xpromo:https://store.test/app", LinkScheme::kXpromo, "https://store.test/app"},
      {"browser:https://example.test", LinkScheme::kBrowser, "https://example.test"},
      {"survey:https://s.test/?q=", LinkScheme::kSurvey, "https://s.test/?q="},
      {"play:game://start", LinkScheme::kPlay, "game://start"},
      {"mailto:a@b.test", LinkScheme::kOther, "mailto:a@b.test"},
      // Not addresses at all.
      {"", LinkScheme::kInvalid, ""},
      {"no-scheme", LinkScheme::kInvalid, ""},
      {":empty", LinkScheme::kInvalid, ""},
      {"1http://x", LinkScheme::kInvalid, ""},
      {"ex it:", LinkScheme::kInvalid, ""},
      {"exit:\n", LinkScheme::kInvalid, ""},
      {"exit:\x7f", LinkScheme::kInvalid, ""},
      {"https://ex\xc3\xa9.test", LinkScheme::kInvalid, ""},
      {std::string("exit:\0x", 7), LinkScheme::kInvalid, ""},
  };
  for (const auto& c : cases) {
    const ClassifiedLink link = ClassifyLink(c.url, 64);
    EXPECT_EQ(link.scheme, c.scheme) << c.url;
    EXPECT_EQ(std::string(link.rest), c.rest) << c.url;
  }
  // The length limit is inclusive: the prefix has 21 characters, so 43 more make exactly 64 and
  // pass, while 44 make 65 and are refused.
  EXPECT_EQ(ClassifyLink("https://example.test/" + std::string(43, 'a'), 64).scheme, LinkScheme::kWeb);
  EXPECT_EQ(ClassifyLink("https://example.test/" + std::string(44, 'a'), 64).scheme, LinkScheme::kInvalid);
}

// A web address needs "//" and a non-empty host, with user and port not counting as one; a
// configured scheme needs just some text after its colon.
TEST(NavigationPolicyTest, OnlyWebAddressesWithAHostOrConfiguredSchemesOpenOutside) {
  const std::vector<std::string> schemes = {"itms-apps"};
  const struct {
    const char* url;
    bool openable;
  } cases[] = {
      {"https://store.test/app/1", true},
      {"http://store.test", true},
      {"HTTPS://user@store.test:8443/x", true},
      {"itms-apps://app/1", true},
      {"ITMS-APPS:x", true},
      {"itms-apps:", false},
      {"https:", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https:store.test", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"exit:", false},
      {"xpromo:https://store.test", false},  // the caller strips the game's own scheme first
      {"/relative/path", false},
      {"https://store.test/a b", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableOutside(c.url, schemes, 64), c.openable) << c.url;
  // 19 characters and 64 more make 83, over the limit of 64, so an otherwise openable address is
  // refused.
  EXPECT_FALSE(IsOpenableOutside("https://store.test/" + std::string(64, 'a'), schemes, 64));
}

}  // namespace
