/*
 * Answers redirect-page requests from a script kept per page and records each one as a Visit. Both
 * constructors route requests to Answer, which works out the page name, then looks up the reply
 * and stores the visit under one lock. Script and Visits take the same lock, so a test can use
 * them while requests arrive.
 */
#include "testkit/PromotionPages.h"

#include <thread>

#include "testkit/HttpServer.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/PromotionQueries.h"

namespace testkit {

namespace {

// The "data=" of a raw body (the game's own posts) or of a form a browser encoded.
std::vector<std::pair<std::string, std::string>> DataFields(const std::string& text) {
  // The raw text is tried first; the form-decoded value is used only when that yields no fields.
  std::vector<std::pair<std::string, std::string>> fields = PromotionQueryFields(DataParameter(text));
  if (fields.empty()) fields = PromotionQueryFields(OnlineBackEnd::FormValue(text, "data"));
  return fields;
}

}  // namespace

std::string PromotionPages::Visit::Field(const std::string& name) const {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return {};
}

PromotionPages::PromotionPages(OnlineBackEnd& backEnd) {
  // The handler keeps a bare pointer to this object, so the object must exist while requests can
  // still arrive.
  backEnd.OnOpenUnder("/redir/", [this](const HttpRecord& record) { return Answer(record); });
}

PromotionPages::PromotionPages(LoopbackHttpServer& server) {
  server.SetFallback([this](const HttpRecord& record) {
    if (record.path.rfind("/redir/", 0) == 0) return Answer(record);
    HttpReply missing;
    missing.status = 404;
    return missing;
  });
}

HttpReply PromotionPages::Answer(const HttpRecord& record) {
  Visit visit;
  visit.method = record.method;
  visit.path = record.path;
  if (record.path == "/redir/ingamenews.php") {
    visit.page = OnlineBackEnd::FormValue(record.query, "action");
    visit.lastId = OnlineBackEnd::FormValue(record.query, "last-id");
    visit.fields = DataFields(record.body);
  } else if (record.path == "/redir/ingamebrowser.php") {
    visit.page = OnlineBackEnd::FormValue(record.query, "ctg");
    visit.fields = DataFields(record.query);
  } else {
    visit.fields = DataFields(record.method == "POST" ? record.body : record.query);
    // "ctg" wins over "t"; a request with neither is recorded, and looked up, under an empty page
    // name.
    visit.page = visit.Field("ctg");
    if (visit.page.empty()) visit.page = visit.Field("t");
  }
  Reply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lookup has to come before the push below, which moves the visit and its page name away.
    const auto scripted = script_.find(visit.page);
    if (scripted != script_.end()) reply = scripted->second;
    visits_.push_back(std::move(visit));
  }
  // The reply is a copy, so the sleep runs without the lock and a slow page does not hold up other
  // requests.
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  HttpReply answer;
  answer.status = reply.status;
  answer.body = reply.body;
  answer.contentType = reply.contentType;
  return answer;
}

void PromotionPages::Script(const std::string& page, Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_[page] = std::move(reply);
}

std::vector<PromotionPages::Visit> PromotionPages::Visits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return visits_;
}

std::vector<PromotionPages::Visit> PromotionPages::VisitsTo(const std::string& page) const {
  std::vector<Visit> found;
  for (Visit& visit : Visits())
    if (visit.page == page) found.push_back(std::move(visit));
  return found;
}

}  // namespace testkit
