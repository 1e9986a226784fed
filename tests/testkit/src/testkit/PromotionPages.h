#pragma once
// The promotion server's redirect pages on a test back end: the redirect query ("/redir/", its
// page named by the query's "ctg", or "t" for the social pages: "UPDATE", "GAME_REVIEW", "TERMS",
// "FORUM", "FBOOK", "facebook" ...), customer care ("/redir/ingamebrowser.php", page "SUPPORT") and
// the news page ("/redir/ingamenews.php", page "displayNews", "checkNews" or "saveNews" after its
// "action="). Each request is recorded with its decrypted query; each page answers from the
// test's script (200 with an empty body when it has none), after the script's delay when it asks
// for one.
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class LoopbackHttpServer;
class OnlineBackEnd;
struct HttpRecord;
struct HttpReply;

class PromotionPages {
 public:
  struct Visit {
    std::string page;
    std::string method;
    std::string path;
    std::string lastId;                                       // the news queries' "last-id"
    std::vector<std::pair<std::string, std::string>> fields;  // the decrypted "data=" query's
    std::string Field(const std::string& name) const;
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};      // real time, before the answer
    std::string contentType = "text/plain";  // "text/html" for a page a web view shows
  };

  // Takes every path under "/redir/" of the back end, which must outlive this object's use.
  explicit PromotionPages(OnlineBackEnd& backEnd);
  // The same on a plain HTTP server (a web view's pages over loopback HTTP): it answers the paths
  // without a route of their own, under "/redir/" (others get 404).
  explicit PromotionPages(LoopbackHttpServer& server);
  PromotionPages(const PromotionPages&) = delete;
  PromotionPages& operator=(const PromotionPages&) = delete;

  void Script(const std::string& page, Reply reply);
  std::vector<Visit> Visits() const;
  std::vector<Visit> VisitsTo(const std::string& page) const;

 private:
  HttpReply Answer(const HttpRecord& record);

  mutable std::mutex mutex_;
  std::map<std::string, Reply> script_;
  std::vector<Visit> visits_;
};

}  // namespace testkit
