#pragma once
// SearchAdsAttribution: which search-advertising campaign led to the installation, as the
// platform's advertising framework answers once per installation. The answer becomes a small JSON
// document, or one of a few fixed error texts, handed to the callback the installed-from-ad check
// sets beforehand; exactly one of the two texts is non-empty in each call. A desktop has no
// advertising client: the request logs so and answers false.
#include <functional>
#include <map>
#include <optional>
#include <string>

class SearchAdsAttribution {
 public:
  // (JSON document, error text).
  using Callback = std::function<void(const std::string& json, const std::string& error)>;
  // The platform's answer: entries by answer version ("Version3.1"), each entry's value as text.
  using Details = std::map<std::string, std::map<std::string, std::string>>;

  static constexpr const char* kBadFormat = "Bad Format for attribution details";
  static constexpr const char* kNotAttributed = "Attribution is false. Not sending.";
  static constexpr const char* kDefaultData = "Error - default data received";

  // The process-wide callback (null: none). It may be called on any thread.
  static void SetCallback(Callback callback);
  // Asks the platform's advertising client; false, with a log line, without a callback or a client.
  static bool Request();
  // The platform's completion: the details, or the error's description.
  static void OnAttributionAnswer(const std::optional<Details>& details, const std::optional<std::string>& error);
};
