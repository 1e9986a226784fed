#pragma once
// What the web pop-ups library asks of the native view that shows a package, and what it tells the
// game: the view comes with the native pop-up view; until then callers (tests) hand one in.
#include <cstdint>
#include <string>

class PopUpsView {
 public:
  virtual ~PopUpsView() = default;
  // The page's background colour, each component 0-255.
  virtual void SetBackgroundColor(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) = 0;
  // The query that survey links carry.
  virtual void SetDataSurvey(const std::string& query) = 0;
  // Deletes a package folder (its path ends in "/").
  virtual void DeletePopUpsWithAssetId(const std::string& folder) = 0;
};

// The game's listener of the library.
class PopUpsListener {
 public:
  virtual ~PopUpsListener() = default;
  virtual void OnPopupClosed(const std::string& popupId) = 0;
  virtual void OnScriptResult(const std::string& result, std::int32_t scriptId) = 0;
};
