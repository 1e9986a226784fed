#pragma once
// Which addresses the live-operations pages may open, and where. Addresses come from pages and
// server answers: each is checked as text (size, characters, scheme) before anything acts on it.
// Pages load only over http(s) or the package scheme; the game's own link schemes ("exit:",
// "xpromo:" ...) are read from the address; an address handed out to the user's browser opens only
// when it is http(s) with a host or has a scheme the configuration names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The scheme of the package pages: "brevane-package://<id>/index.html" reads only files below the
// package's folder.
inline constexpr std::string_view kPackageScheme = "brevane-package";

enum class LinkScheme {
  kInvalid,     // empty, over the size cap, a byte outside printable ASCII, or no scheme
  kAboutBlank,  // "about:blank"
  kPackage,     // the package scheme
  kFile,        // "file:" (never loaded)
  kWeb,         // "http:" or "https:"
  kExit,        // "exit:"
  kGoto,        // "goto:"
  kAutoExit,    // "autoexit:"
  kXpromo,      // "xpromo:"
  kBrowser,     // "browser:"
  kSurvey,      // "survey:"
  kPlay,        // "play:"
  kOther,       // any other well-formed scheme
};

struct ClassifiedLink {
  LinkScheme scheme = LinkScheme::kInvalid;
  std::string_view rest;  // the address after "scheme:" (the whole address for kWeb and kOther)
};

// Classifies the address; schemes compare ignoring case.
ClassifiedLink ClassifyLink(std::string_view url, std::size_t maxBytes);

// Whether an address handed out by a page or an answer may go to the user's browser: http(s) with
// a non-empty host, or a scheme among openSchemes (compared ignoring case), within maxBytes.
bool IsOpenableOutside(std::string_view url, const std::vector<std::string>& openSchemes, std::size_t maxBytes);

// The same with the platform configuration's schemes and cap.
bool IsOpenableOutside(std::string_view url);

// The address's scheme in lower case; empty when it has none or is not well formed.
std::string LinkSchemeName(std::string_view url, std::size_t maxBytes);
