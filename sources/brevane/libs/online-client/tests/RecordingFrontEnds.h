/*
 * Replaces the virtual operations of the service front-ends with versions that only write a line
 * of text into a log, so a test can compare which operation was called, and with what, against the
 * lines it expects. Arguments become text through the Show overloads while the call is still
 * running, the finished line goes into the log owned by that front-end object, and Take hands the
 * log over and empties it. Pointers are named through one table shared by the whole program, which
 * the test has to fill before the calls are made. Nothing is forwarded to the base classes, so
 * output arguments stay unwritten and callbacks are not run.
 */
#pragma once
// Front-ends that record each call they receive: the operation's name and, for public calls, the
// arguments as texts (texts quoted, JSON values compact, caller objects by the name the test gave
// them), marked " ASYNC" when the call did not come with the asynchronous flag cleared, an empty
// callback and no user data. Every call answers 0.
#include <json/writer.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Nyra_Tavik.h"

namespace online_test {

// Names of the caller objects a test hands to the dispatcher.
inline std::map<const void*, std::string>& KnownObjects() {
  // A static inside an inline function is one object for the whole program, so a name registered
  // in one source file is found when another renders the pointer. Entries last until a test erases
  // them; an address reused by a later object would otherwise still carry the earlier name.
  static std::map<const void*, std::string> names;
  // Handed out by reference so that a test can add and remove names directly. The mutex in Calls
  // does not cover this map, so registration has to be finished before another thread starts
  // making recorded calls.
  return names;
}

// The overloads are chosen by the exact static type of the argument. A 64-bit integer would fit
// this one, the unsigned one and the bool one equally well and fail to compile as ambiguous, so a
// new argument type of that kind needs an overload of its own.
inline std::string Show(std::int32_t value) { return std::to_string(value); }
// Keeps large unsigned values readable as what they are: 4294967295 is recorded as 4294967295 and
// not as -1.
inline std::string Show(std::uint32_t value) { return std::to_string(value); }
// Without this overload a bool would be promoted to an integer and recorded as 1 or 0,
// indistinguishable from a numeric argument in the same position.
inline std::string Show(bool value) { return value ? "true" : "false"; }
// The quotes separate a text from a number or a null: the text 5 becomes "5" while the integer 5
// stays bare, and an empty text shows as a pair of quotes. The content is copied as it is, without
// escaping. A string literal passed directly would not come here but to the pointer template,
// which matches an array of characters better.
inline std::string Show(const std::string& value) { return "\"" + value + "\""; }
// Renders the value itself and not the object's identity, so a JSON argument needs no entry in
// KnownObjects. JsonCpp keeps object members ordered by key, so {"b":2,"a":1} is recorded as
// {"a":1,"b":2} however the caller built it. A JSON null reads "null", the same text as a null
// pointer.
inline std::string Show(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // An empty indentation makes the writer put everything on one line with no added blanks. The
  // default would spread an object over several lines, and the expected text of a call would then
  // have to contain line breaks.
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}
// An integer the caller passes by address: its value.
inline std::string Show(const std::uint32_t* value) { return value ? "*" + std::to_string(*value) : "null"; }
// Takes the pointers that no other overload claims: result lists, output buffers, string outputs,
// option objects. They are recorded by identity, because the test wants to know that the caller's
// own object arrived, and their content is not read. The plain overload for a pointer to const
// std::uint32_t wins over this template when the type matches exactly; a pointer to a non-const
// std::uint32_t comes here instead.
template <typename T>
std::string Show(T* pointer) {
  // Null is answered before the lookup, so it has a fixed text whatever the table holds and can't
  // be confused with a pointer that nobody registered.
  if (!pointer) return "null";
  // Only the address counts, not the pointed-to type. An object and its first member can share an
  // address and would then share a name. Using find leaves the table unchanged for an unregistered
  // pointer, where the index operator would add an empty entry.
  const auto known = KnownObjects().find(static_cast<const void*>(pointer));
  // A pointer the test did not register is recorded as "unknown". In an expected line this shows
  // that the call received some other object, for example a temporary copy, in place of the one
  // the test handed over.
  return known == KnownObjects().end() ? "unknown" : known->second;
}
// Records a buffer by content, for payloads whose address the test can't predict or doesn't care
// about. The three bytes of abc with a count of 3 give "bytes:abc"; a non-null buffer with a count
// of 0 gives "bytes:". The count must not be negative, since the conversion to std::size_t would
// turn -1 into an enormous length.
inline std::string ShowBytes(const std::uint8_t* bytes, std::int32_t count) {
  // The pointer decides before the count is looked at, so a null buffer reads "null" even when it
  // comes with a non-zero length, and that length leaves no trace in the record.
  if (!bytes) return "null";
  // Building the string from pointer and length keeps zero bytes inside the payload and needs no
  // terminator after it.
  return "bytes:" + std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

// The log behind one front-end object. Lines are kept in the order in which the calls reached the
// lock, and a mutex guards them because calls may arrive on a thread other than the one that reads
// them. The mutex member also makes this type, and any class that contains it, impossible to copy.
class Calls {
 public:
  // The form for request handlers: the line is the bare name, with no parentheses, which tells it
  // apart from a public call even when that call has no arguments. The answer is always 0, so an
  // override can return it directly and its caller sees the same result for every operation.
  std::int32_t Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(name);
    return 0;
  }
  // The form for public calls. With the name DeleteData, the texts "k" in quotes and 3, async
  // false, an empty callback and null user data, the line becomes DeleteData("k",3). The arguments
  // arrive already rendered, since the braced list is evaluated from left to right before this
  // method starts, so later changes to the caller's objects can't alter the record.
  std::int32_t Add(const std::string& name, std::initializer_list<std::string> args, bool async,
                   const NyraCallback& callback, void* userData) {
    // The line is put together in a local string without holding the mutex. Threads that record at
    // the same time only queue for the final append, and their lines can't be mixed.
    std::string record = name + "(";
    // The comma goes in front of every argument except the first, so one argument gives "(a)",
    // three give "(a,b,c)" and an empty list gives "()". There is no blank after the comma, and
    // expected texts must be written the same way.
    bool first = true;
    for (const std::string& arg : args) {
      if (!first) record += ",";
      record += arg;
      first = false;
    }
    record += ")";
    // One mark stands for three conditions: the flag, the callback or the user data alone is
    // enough to add it, and the line doesn't tell which of them it was. A test of a synchronous
    // call therefore checks all three by expecting the line without the mark.
    if (async || callback || userData) record += " ASYNC";
    // Passes the finished line to the one-argument overload, which takes the lock. Locking in this
    // method as well would make the thread wait for itself, because std::mutex can't be locked
    // twice by the same thread.
    return Add(record);
  }
  // Returns the lines recorded since the previous call and starts a new log, so a test can check
  // one dispatch at a time. A second call with nothing recorded in between returns an empty
  // vector. It does not wait for calls still under way: a call made on another thread must have
  // finished before its line can be expected here.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    // Swapping with an empty vector moves the lines out and clears the log in one step under the
    // lock, so a line added by another thread lands either in this result or in the next one, and
    // is neither lost nor returned twice.
    out.swap(records_);
    return out;
  }

 private:
  // Guards records_ and nothing else; neither the table in KnownObjects nor the building of a line
  // is covered.
  std::mutex mutex_;
  std::vector<std::string> records_;
};

// The inherited constructors let a test create this class exactly as it would create the base.
// Each method is marked as an override, so a changed signature in the base stops the build here
// instead of quietly leaving a method that is no longer called. An operation that isn't overridden
// keeps the base's behaviour and leaves no line.
class RecordingTavik : public Nyra_Tavik {
 public:
  using Nyra_Tavik::Nyra_Tavik;
  // Public so that a test can call Take on it directly. Each front-end object has a log of its
  // own, so the order of calls is known within one object but not between two of them.
  Calls calls;
  // The handlers ignore the request they receive: nothing is read from it and nothing is put into
  // it. They don't go on to the public method of the same name either, so dispatching to this one
  // leaves the single line HandleSetData, with no SetData line after it.
  std::int32_t HandleSetData(NyraRequest&) override { return calls.Add("HandleSetData"); }
  std::int32_t HandleGetDataWithToken(NyraRequest&) override { return calls.Add("HandleGetDataWithToken"); }
  std::int32_t HandleDeleteData(NyraRequest&) override { return calls.Add("HandleDeleteData"); }
  std::int32_t HandleSetDataWithEtag(NyraRequest&) override { return calls.Add("HandleSetDataWithEtag"); }
  std::int32_t HandleGetDataWithEtag(NyraRequest&) override { return calls.Add("HandleGetDataWithEtag"); }
  std::int32_t HandleSetProfile(NyraRequest&) override { return calls.Add("HandleSetProfile"); }
  std::int32_t HandleGetProfile(NyraRequest&) override { return calls.Add("HandleGetProfile"); }
  std::int32_t HandleDeleteProfile(NyraRequest&) override { return calls.Add("HandleDeleteProfile"); }
  // This handler and HandleSetProfileVisibility differ only by the ending of their names, and the
  // recorded text is what keeps them apart. The name is typed by hand in each override, so a
  // copied method needs its text changed along with its signature.
  std::int32_t HandleSetProfileVisibilityOperation(NyraRequest&) override {
    return calls.Add("HandleSetProfileVisibilityOperation");
  }
  std::int32_t HandleCreateMatcher(NyraRequest&) override { return calls.Add("HandleCreateMatcher"); }
  std::int32_t HandleGetMatches(NyraRequest&) override { return calls.Add("HandleGetMatches"); }
  std::int32_t HandleDeleteMatcher(NyraRequest&) override { return calls.Add("HandleDeleteMatcher"); }
  std::int32_t HandleGetMatchers(NyraRequest&) override { return calls.Add("HandleGetMatchers"); }
  std::int32_t HandleSetProfileVisibility(NyraRequest&) override { return calls.Add("HandleSetProfileVisibility"); }
  std::int32_t HandleSetProfileSelectorVisibility(NyraRequest&) override {
    return calls.Add("HandleSetProfileSelectorVisibility");
  }
  std::int32_t HandleGetProfileVisibility(NyraRequest&) override { return calls.Add("HandleGetProfileVisibility"); }
  // The two handlers after this one, by location and for statistics, have no public counterpart in
  // this class. They can appear only as bare names, never with arguments.
  std::int32_t HandleGetProfiles(NyraRequest&) override { return calls.Add("HandleGetProfiles"); }
  std::int32_t HandleGetProfilesByLocation(NyraRequest&) override { return calls.Add("HandleGetProfilesByLocation"); }
  std::int32_t HandlePostProfileStats(NyraRequest&) override { return calls.Add("HandlePostProfileStats"); }
  // Each public override follows one pattern: the operation's own arguments are listed in the
  // order of the signature, and the last three parameters go separately to Add, where they show
  // only as the ASYNC mark. With key k, data v, account type 1, credentials 2, an empty user name
  // and visibility 0 the line is SetData("k","v",1,2,"",0).
  std::int32_t SetData(const std::string& key, const std::string& data, std::int32_t accountType,
                       std::int32_t forCredentials, const std::string& forUsername, std::int32_t visibility, bool async,
                       const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "SetData",
        {Show(key), Show(data), Show(accountType), Show(forCredentials), Show(forUsername), Show(visibility)}, async,
        callback, userData);
  }
  // Both output parameters are pointers that the test has to register, the buffer pointer and the
  // size each under its own name. They are recorded but not filled in, so after the call the
  // test's variables still hold what it put there.
  std::int32_t GetDataWithToken(const std::string& key, const std::string& keldToken, std::uint8_t** data,
                                std::int32_t* dataSize, bool async, const NyraCallback& callback,
                                void* userData) override {
    return calls.Add("GetDataWithToken", {Show(key), Show(keldToken), Show(data), Show(dataSize)}, async, callback,
                     userData);
  }
  // A public operation with no handler of its own in this class. The outputs stand between the key
  // and the numbers: with the two pointers registered as data and size, a call for key k reads
  // GetData("k",data,size,1,2,"me").
  std::int32_t GetData(const std::string& key, std::uint8_t** data, std::int32_t* dataSize, std::int32_t accountType,
                       std::int32_t forCredentials, const std::string& forUsername, bool async,
                       const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "GetData", {Show(key), Show(data), Show(dataSize), Show(accountType), Show(forCredentials), Show(forUsername)},
        async, callback, userData);
  }
  std::int32_t DeleteData(const std::string& key, std::int32_t accountType, bool async, const NyraCallback& callback,
                          void* userData) override {
    return calls.Add("DeleteData", {Show(key), Show(accountType)}, async, callback, userData);
  }
  // Same arguments as SetData with the tag inserted as the second. Key, tag and data are all
  // texts, so a test should give them three different values; with equal ones an exchange of two
  // would produce the same line.
  std::int32_t SetDataWithEtag(const std::string& key, const std::string& etag, const std::string& data,
                               std::int32_t accountType, std::int32_t forCredentials, const std::string& forUsername,
                               std::int32_t visibility, bool async, const NyraCallback& callback,
                               void* userData) override {
    return calls.Add("SetDataWithEtag",
                     {Show(key), Show(etag), Show(data), Show(accountType), Show(forCredentials), Show(forUsername),
                      Show(visibility)},
                     async, callback, userData);
  }
  // The tag again comes second, and the rest follows the order of GetData. A tag left empty by the
  // caller appears as an empty pair of quotes, so it can be told from a call to GetData both by
  // the name and by the number of arguments.
  std::int32_t GetDataWithEtag(const std::string& key, const std::string& etag, std::uint8_t** data,
                               std::int32_t* dataSize, std::int32_t accountType, std::int32_t forCredentials,
                               const std::string& forUsername, bool async, const NyraCallback& callback,
                               void* userData) override {
    return calls.Add(
        "GetDataWithEtag",
        {Show(key), Show(etag), Show(data), Show(dataSize), Show(accountType), Show(forCredentials), Show(forUsername)},
        async, callback, userData);
  }
  // The JSON argument is a non-const reference, but it is only read here: its text is fixed at the
  // time of the call and the caller's object stays as it was. For account type 1 and the value
  // {"a":1} the line begins SetProfile(1,{"a":1}, with no quotes around the JSON.
  std::int32_t SetProfile(std::int32_t accountType, Json::Value& value, std::int32_t visibility,
                          const std::string& credential, const std::string& selector, const std::string& operation,
                          bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "SetProfile",
        {Show(accountType), Show(value), Show(visibility), Show(credential), Show(selector), Show(operation)}, async,
        callback, userData);
  }
  // The result list is the second argument and is recorded by its registered name. No entries are
  // added to it, so code that goes on to read the results finds the list as the test prepared it.
  std::int32_t GetProfile(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                          const std::string& credential, const std::string& includeFields, const std::string& selector,
                          bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetProfile",
                     {Show(accountType), Show(resultList), Show(credential), Show(includeFields), Show(selector)},
                     async, callback, userData);
  }
  std::int32_t DeleteProfile(std::int32_t accountType, bool async, const NyraCallback& callback,
                             void* userData) override {
    return calls.Add("DeleteProfile", {Show(accountType)}, async, callback, userData);
  }
  std::int32_t CreateMatcher(std::int32_t accountType, const std::string& matcherName, const std::string& condition,
                             bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("CreateMatcher", {Show(accountType), Show(matcherName), Show(condition)}, async, callback,
                     userData);
  }
  // Two caller objects appear in one line, the result list and the map of extra fields, both as
  // names. The content of the map is not shown; a test that cares about the fields has to inspect
  // its own map.
  std::int32_t GetMatches(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                          const std::string& matcherName, const std::string& includeFields, std::int32_t limit,
                          std::map<std::string, std::string>* extraFields, bool async, const NyraCallback& callback,
                          void* userData) override {
    return calls.Add(
        "GetMatches",
        {Show(accountType), Show(resultList), Show(matcherName), Show(includeFields), Show(limit), Show(extraFields)},
        async, callback, userData);
  }
  std::int32_t DeleteMatcher(std::int32_t accountType, const std::string& matcherName, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("DeleteMatcher", {Show(accountType), Show(matcherName)}, async, callback, userData);
  }
  std::int32_t GetMatchers(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("GetMatchers", {Show(accountType), Show(resultList)}, async, callback, userData);
  }
  // Takes the visibility as JSON, unlike SetProfile, where it is an integer. The text is the
  // compact JSON, so an integer value of 1 looks the same in either line, while an object such as
  // {"a":1} can only come from the JSON form.
  std::int32_t SetProfileVisibility(std::int32_t accountType, const Json::Value& visibility, bool async,
                                    const NyraCallback& callback, void* userData) override {
    return calls.Add("SetProfileVisibility", {Show(accountType), Show(visibility)}, async, callback, userData);
  }
  // Selector and visibility are both JSON and follow each other, so they can be told apart in the
  // line only if the test gives them different contents.
  std::int32_t SetProfileSelectorVisibility(std::int32_t accountType, const Json::Value& selector,
                                            const Json::Value& visibility, bool async, const NyraCallback& callback,
                                            void* userData) override {
    return calls.Add("SetProfileSelectorVisibility", {Show(accountType), Show(selector), Show(visibility)}, async,
                     callback, userData);
  }
  std::int32_t GetProfileVisibility(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                    const NyraCallback& callback, void* userData) override {
    return calls.Add("GetProfileVisibility", {Show(accountType), Show(resultList)}, async, callback, userData);
  }
  std::int32_t GetProfiles(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                           const std::string& credentials, const std::string& includeFields, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("GetProfiles", {Show(accountType), Show(resultList), Show(credentials), Show(includeFields)},
                     async, callback, userData);
  }
};

// Records in the same way as RecordingTavik, with a log of its own. Four of its handlers, for
// deleting the caller's score, for a leaderboard by location, for buckets and for deleting an
// entry, have no public method here and so leave only their bare names.
class RecordingSorvel : public Nyra_Sorvel {
 public:
  using Nyra_Sorvel::Nyra_Sorvel;
  Calls calls;
  std::int32_t HandleGetLeaderboardPage(NyraRequest&) override { return calls.Add("HandleGetLeaderboardPage"); }
  std::int32_t HandleGetLeaderboardAroundEntry(NyraRequest&) override {
    return calls.Add("HandleGetLeaderboardAroundEntry");
  }
  std::int32_t HandleGetLeaderboardAroundMe(NyraRequest&) override { return calls.Add("HandleGetLeaderboardAroundMe"); }
  std::int32_t HandleClearLeaderboard(NyraRequest&) override { return calls.Add("HandleClearLeaderboard"); }
  std::int32_t HandleGetLeaderboardFriends(NyraRequest&) override { return calls.Add("HandleGetLeaderboardFriends"); }
  std::int32_t HandlePostScoreForCredential(NyraRequest&) override { return calls.Add("HandlePostScoreForCredential"); }
  std::int32_t HandlePostScore(NyraRequest&) override { return calls.Add("HandlePostScore"); }
  std::int32_t HandleDeleteMyScore(NyraRequest&) override { return calls.Add("HandleDeleteMyScore"); }
  std::int32_t HandleGetLeaderboardByLocation(NyraRequest&) override {
    return calls.Add("HandleGetLeaderboardByLocation");
  }
  std::int32_t HandleGetLeaderboardBuckets(NyraRequest&) override { return calls.Add("HandleGetLeaderboardBuckets"); }
  std::int32_t HandleDeleteEntry(NyraRequest&) override { return calls.Add("HandleDeleteEntry"); }
  // The offset comes before the limit. With account type 1, leaderboard top, a list registered as
  // results, ascending order, offset 0, limit 10 and no entry id, the line is
  // GetLeaderboardPage(1,"top",results,true,0,10,"").
  std::int32_t GetLeaderboardPage(std::int32_t accountType, const std::string& leaderboardName,
                                  std::vector<NyraResponse>* resultList, bool isAscendent, std::int32_t offset,
                                  std::int32_t limit, const std::string& forEntryId, bool async,
                                  const NyraCallback& callback, void* userData) override {
    return calls.Add("GetLeaderboardPage",
                     {Show(accountType), Show(leaderboardName), Show(resultList), Show(isAscendent), Show(offset),
                      Show(limit), Show(forEntryId)},
                     async, callback, userData);
  }
  // The entry name stands between the result list and the sort flag. GetLeaderboardAroundMe takes
  // the same arguments without it, so a record with one text fewer belongs to that method.
  std::int32_t GetLeaderboardAroundEntry(std::int32_t accountType, const std::string& leaderboardName,
                                         std::vector<NyraResponse>* resultList, const std::string& entryName,
                                         bool isAscendent, std::int32_t limit, bool async, const NyraCallback& callback,
                                         void* userData) override {
    return calls.Add(
        "GetLeaderboardAroundEntry",
        {Show(accountType), Show(leaderboardName), Show(resultList), Show(entryName), Show(isAscendent), Show(limit)},
        async, callback, userData);
  }
  std::int32_t GetLeaderboardAroundMe(std::int32_t accountType, const std::string& leaderboardName,
                                      std::vector<NyraResponse>* resultList, bool isAscendent, std::int32_t limit,
                                      bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetLeaderboardAroundMe",
                     {Show(accountType), Show(leaderboardName), Show(resultList), Show(isAscendent), Show(limit)},
                     async, callback, userData);
  }
  std::int32_t ClearLeaderboard(std::int32_t accountType, const std::string& leaderboardName, bool async,
                                const NyraCallback& callback, void* userData) override {
    return calls.Add("ClearLeaderboard", {Show(accountType), Show(leaderboardName)}, async, callback, userData);
  }
  // The limit comes before the offset here, the reverse of GetLeaderboardPage: a limit of 10 from
  // offset 0 reads 10,0 in this line and 0,10 in the other. The flag at the end belongs to the
  // operation and is recorded as an argument; only the separate async flag adds the mark.
  std::int32_t GetLeaderboardFriends(std::int32_t accountType, const std::string& leaderboardName,
                                     std::vector<NyraResponse>* resultList, bool isAscendent, std::int32_t limit,
                                     std::int32_t offset, bool aroundMe, bool async, const NyraCallback& callback,
                                     void* userData) override {
    return calls.Add("GetLeaderboardFriends",
                     {Show(accountType), Show(leaderboardName), Show(resultList), Show(isAscendent), Show(limit),
                      Show(offset), Show(aroundMe)},
                     async, callback, userData);
  }
  // Eleven arguments are recorded. Credential, entry name and display name are three texts in a
  // row, and so are the replacement condition, the expiration date and the duration, so distinct
  // values are needed for the line to prove the order. The score is signed and keeps its minus
  // sign.
  std::int32_t PostScoreForCredential(std::int32_t accountType, const std::string& leaderboardName,
                                      const std::string& forCredential, const std::string& entryName,
                                      const std::string& displayName, std::int32_t score, bool isAscendent,
                                      const std::string& replaceScoreIf, const std::string& expirationDate,
                                      const std::string& expirationDuration,
                                      std::map<std::string, std::string>* extraFields, bool async,
                                      const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "PostScoreForCredential",
        {Show(accountType), Show(leaderboardName), Show(forCredential), Show(entryName), Show(displayName), Show(score),
         Show(isAscendent), Show(replaceScoreIf), Show(expirationDate), Show(expirationDuration), Show(extraFields)},
        async, callback, userData);
  }
  // The line of PostScoreForCredential without the credential and the entry name, which leaves
  // nine arguments. After the leaderboard name the display name follows at once, so the two
  // methods can't be compared position by position.
  std::int32_t PostScore(std::int32_t accountType, const std::string& leaderboardName, const std::string& displayName,
                         std::int32_t score, bool isAscendent, const std::string& replaceScoreIf,
                         const std::string& expirationDate, const std::string& expirationDuration,
                         std::map<std::string, std::string>* extraFields, bool async, const NyraCallback& callback,
                         void* userData) override {
    return calls.Add("PostScore",
                     {Show(accountType), Show(leaderboardName), Show(displayName), Show(score), Show(isAscendent),
                      Show(replaceScoreIf), Show(expirationDate), Show(expirationDuration), Show(extraFields)},
                     async, callback, userData);
  }
};

// Every handler here has a public method of the same name after the prefix. The reverse doesn't
// hold: subscribing to a list and unsubscribing from it are public methods without a handler of
// their own.
class RecordingPilvo : public Nyra_Pilvo {
 public:
  using Nyra_Pilvo::Nyra_Pilvo;
  Calls calls;
  std::int32_t HandleRegisterEndpoint(NyraRequest&) override { return calls.Add("HandleRegisterEndpoint"); }
  std::int32_t HandleUnregisterEndpoint(NyraRequest&) override { return calls.Add("HandleUnregisterEndpoint"); }
  std::int32_t HandleSendMessage(NyraRequest&) override { return calls.Add("HandleSendMessage"); }
  std::int32_t HandleSendMessageToCredentials(NyraRequest&) override {
    return calls.Add("HandleSendMessageToCredentials");
  }
  std::int32_t HandleRetrieveMessages(NyraRequest&) override { return calls.Add("HandleRetrieveMessages"); }
  std::int32_t HandleGetMessage(NyraRequest&) override { return calls.Add("HandleGetMessage"); }
  std::int32_t HandleDeleteMessage(NyraRequest&) override { return calls.Add("HandleDeleteMessage"); }
  std::int32_t HandleDeleteMessages(NyraRequest&) override { return calls.Add("HandleDeleteMessages"); }
  std::int32_t HandleSetListSubscription(NyraRequest&) override { return calls.Add("HandleSetListSubscription"); }
  std::int32_t HandleGetLists(NyraRequest&) override { return calls.Add("HandleGetLists"); }
  std::int32_t HandleGetEndpoints(NyraRequest&) override { return calls.Add("HandleGetEndpoints"); }
  // Account type and transport are both plain integers, one on each side of the endpoint text.
  // Account type 1, endpoint e and transport 3 give RegisterEndpoint(1,"e",3).
  std::int32_t RegisterEndpoint(std::int32_t accountType, const std::string& endpoint, std::int32_t transport,
                                bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("RegisterEndpoint", {Show(accountType), Show(endpoint), Show(transport)}, async, callback,
                     userData);
  }
  std::int32_t UnregisterEndpoint(std::int32_t accountType, std::int32_t transport, bool async,
                                  const NyraCallback& callback, void* userData) override {
    return calls.Add("UnregisterEndpoint", {Show(accountType), Show(transport)}, async, callback, userData);
  }
  // The options object is recorded by name and the payload by content. The payload's length is not
  // an argument in the line; it shows only through the number of characters after "bytes:". A null
  // payload reads "null" whatever its length, so a test that needs the length must pass a real
  // buffer.
  std::int32_t SendMessage(std::int32_t accountType, std::int32_t transport, const std::string& receiverUsername,
                           std::int32_t receiverCredentialType, const std::string& replaceLabel, std::int32_t delay,
                           const PilvoMessage* options, const std::uint8_t* payload, std::int32_t payloadLength,
                           bool alert, bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("SendMessage",
                     {Show(accountType), Show(transport), Show(receiverUsername), Show(receiverCredentialType),
                      Show(replaceLabel), Show(delay), Show(options), ShowBytes(payload, payloadLength), Show(alert)},
                     async, callback, userData);
  }
  // The receivers come as JSON and are recorded by content, so an array of two texts reads
  // ["a","b"] in the middle of the line. Its commas look like those between arguments, which is
  // harmless as long as the whole line is compared and not split.
  std::int32_t SendMessageToCredentials(std::int32_t accountType, const Json::Value& credentials,
                                        const PilvoMessage* options, const std::uint8_t* payload,
                                        std::int32_t payloadLength, bool async, const NyraCallback& callback,
                                        void* userData) override {
    return calls.Add("SendMessageToCredentials",
                     {Show(accountType), Show(credentials), Show(options), ShowBytes(payload, payloadLength)}, async,
                     callback, userData);
  }
  // Whether messages are to be deleted after retrieval is a bool and reads true or false. The list
  // passed for the results stays untouched, so the flag in the line is the only effect to check.
  std::int32_t RetrieveMessages(std::int32_t accountType, std::int32_t forTransport,
                                std::vector<NyraResponse>* resultList, bool deleteAfterRetrieval, bool async,
                                const NyraCallback& callback, void* userData) override {
    return calls.Add("RetrieveMessages",
                     {Show(accountType), Show(forTransport), Show(resultList), Show(deleteAfterRetrieval)}, async,
                     callback, userData);
  }
  // Adds the message id before the result list, the place where RetrieveMessages has the list
  // directly after the transport.
  std::int32_t GetMessage(std::int32_t accountType, std::int32_t forTransport, const std::string& msgid,
                          std::vector<NyraResponse>* resultList, bool deleteAfterRetrieval, bool async,
                          const NyraCallback& callback, void* userData) override {
    return calls.Add("GetMessage",
                     {Show(accountType), Show(forTransport), Show(msgid), Show(resultList), Show(deleteAfterRetrieval)},
                     async, callback, userData);
  }
  std::int32_t DeleteMessage(std::int32_t accountType, std::int32_t forTransport, const std::string& msgid, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("DeleteMessage", {Show(accountType), Show(forTransport), Show(msgid)}, async, callback, userData);
  }
  // The ids arrive as one text, not as a list, and are recorded as one quoted argument: a value of
  // a,b gives "a,b" inside a single pair of quotes, where two separate texts would give two pairs.
  std::int32_t DeleteMessages(std::int32_t accountType, std::int32_t forTransport, const std::string& msgids,
                              bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("DeleteMessages", {Show(accountType), Show(forTransport), Show(msgids)}, async, callback,
                     userData);
  }
  // The flag says unsubscribe, so true means leaving the list: SetListSubscription(1,"news",true).
  // The two methods that follow record their own names without a flag. They don't call this one,
  // so a single call leaves one line.
  std::int32_t SetListSubscription(std::int32_t accountType, const std::string& listName, bool unsubscribe, bool async,
                                   const NyraCallback& callback, void* userData) override {
    return calls.Add("SetListSubscription", {Show(accountType), Show(listName), Show(unsubscribe)}, async, callback,
                     userData);
  }
  std::int32_t UnsubscribeFromList(std::int32_t accountType, const std::string& listName, bool async,
                                   const NyraCallback& callback, void* userData) override {
    return calls.Add("UnsubscribeFromList", {Show(accountType), Show(listName)}, async, callback, userData);
  }
  std::int32_t SubscribeToList(std::int32_t accountType, const std::string& listName, bool async,
                               const NyraCallback& callback, void* userData) override {
    return calls.Add("SubscribeToList", {Show(accountType), Show(listName)}, async, callback, userData);
  }
  std::int32_t GetLists(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                        const NyraCallback& callback, void* userData) override {
    return calls.Add("GetLists", {Show(accountType), Show(resultList)}, async, callback, userData);
  }
  std::int32_t GetEndpoints(std::int32_t accountType, std::int32_t forTransport, std::vector<NyraResponse>* resultList,
                            bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetEndpoints", {Show(accountType), Show(forTransport), Show(resultList)}, async, callback,
                     userData);
  }
};

// The largest set of operations in these classes, recorded in the same way as the others. Its log
// is separate as well, so a test that uses several front-ends has to take the lines from each of
// them.
class RecordingMovran : public Nyra_Movran {
 public:
  using Nyra_Movran::Nyra_Movran;
  Calls calls;
  std::int32_t HandleAddConnection(NyraRequest&) override { return calls.Add("HandleAddConnection"); }
  std::int32_t HandleDeleteConnection(NyraRequest&) override { return calls.Add("HandleDeleteConnection"); }
  std::int32_t HandleGetConnection(NyraRequest&) override { return calls.Add("HandleGetConnection"); }
  std::int32_t HandleImportConnections(NyraRequest&) override { return calls.Add("HandleImportConnections"); }
  std::int32_t HandleImportAccount(NyraRequest&) override { return calls.Add("HandleImportAccount"); }
  std::int32_t HandleGetConnections(NyraRequest&) override { return calls.Add("HandleGetConnections"); }
  std::int32_t HandleGetRequests(NyraRequest&) override { return calls.Add("HandleGetRequests"); }
  std::int32_t HandleGetSentRequests(NyraRequest&) override { return calls.Add("HandleGetSentRequests"); }
  std::int32_t HandleCancelRequest(NyraRequest&) override { return calls.Add("HandleCancelRequest"); }
  std::int32_t HandleAcceptRequest(NyraRequest&) override { return calls.Add("HandleAcceptRequest"); }
  std::int32_t HandleRejectRequest(NyraRequest&) override { return calls.Add("HandleRejectRequest"); }
  std::int32_t HandleIgnoreRequest(NyraRequest&) override { return calls.Add("HandleIgnoreRequest"); }
  std::int32_t HandleUpdateAccount(NyraRequest&) override { return calls.Add("HandleUpdateAccount"); }
  std::int32_t HandleGetAccount(NyraRequest&) override { return calls.Add("HandleGetAccount"); }
  std::int32_t HandleSetStatusLine(NyraRequest&) override { return calls.Add("HandleSetStatusLine"); }
  std::int32_t HandleCreateGroup(NyraRequest&) override { return calls.Add("HandleCreateGroup"); }
  std::int32_t HandleUpdateGroup(NyraRequest&) override { return calls.Add("HandleUpdateGroup"); }
  std::int32_t HandleDeleteGroup(NyraRequest&) override { return calls.Add("HandleDeleteGroup"); }
  std::int32_t HandleGetGroup(NyraRequest&) override { return calls.Add("HandleGetGroup"); }
  std::int32_t HandleListGroups(NyraRequest&) override { return calls.Add("HandleListGroups"); }
  std::int32_t HandleGetGroupMember(NyraRequest&) override { return calls.Add("HandleGetGroupMember"); }
  std::int32_t HandleAddGroupMember(NyraRequest&) override { return calls.Add("HandleAddGroupMember"); }
  std::int32_t HandleJoinGroup(NyraRequest&) override { return calls.Add("HandleJoinGroup"); }
  std::int32_t HandleRemoveGroupMember(NyraRequest&) override { return calls.Add("HandleRemoveGroupMember"); }
  std::int32_t HandleLeaveGroup(NyraRequest&) override { return calls.Add("HandleLeaveGroup"); }
  std::int32_t HandleUpdateGroupMember(NyraRequest&) override { return calls.Add("HandleUpdateGroupMember"); }
  std::int32_t HandleGetGroupMembers(NyraRequest&) override { return calls.Add("HandleGetGroupMembers"); }
  std::int32_t HandleCreateEvent(NyraRequest&) override { return calls.Add("HandleCreateEvent"); }
  std::int32_t HandleUpdateEvent(NyraRequest&) override { return calls.Add("HandleUpdateEvent"); }
  std::int32_t HandleDeleteEvent(NyraRequest&) override { return calls.Add("HandleDeleteEvent"); }
  std::int32_t HandleGetEvent(NyraRequest&) override { return calls.Add("HandleGetEvent"); }
  // Has no public method beside it in this class, unlike the handler for searching events. The
  // same is true of the handlers for adding an event participant, for counting connections and for
  // finding groups, so those operations are visible only by name.
  std::int32_t HandleGetEvents(NyraRequest&) override { return calls.Add("HandleGetEvents"); }
  std::int32_t HandleSearchEvents(NyraRequest&) override { return calls.Add("HandleSearchEvents"); }
  std::int32_t HandleSetEventTournament(NyraRequest&) override { return calls.Add("HandleSetEventTournament"); }
  std::int32_t HandleSetEventAwards(NyraRequest&) override { return calls.Add("HandleSetEventAwards"); }
  std::int32_t HandleDeleteEventAwards(NyraRequest&) override { return calls.Add("HandleDeleteEventAwards"); }
  std::int32_t HandlePostToWall(NyraRequest&) override { return calls.Add("HandlePostToWall"); }
  std::int32_t HandleGetWall(NyraRequest&) override { return calls.Add("HandleGetWall"); }
  std::int32_t HandleGetFeed(NyraRequest&) override { return calls.Add("HandleGetFeed"); }
  std::int32_t HandleAddTrophy(NyraRequest&) override { return calls.Add("HandleAddTrophy"); }
  std::int32_t HandleGetTrophies(NyraRequest&) override { return calls.Add("HandleGetTrophies"); }
  std::int32_t HandleVoteWallActivity(NyraRequest&) override { return calls.Add("HandleVoteWallActivity"); }
  std::int32_t HandleSendUrlRequest(NyraRequest&) override { return calls.Add("HandleSendUrlRequest"); }
  std::int32_t HandleSetGroupField(NyraRequest&) override { return calls.Add("HandleSetGroupField"); }
  std::int32_t HandleGetGroupField(NyraRequest&) override { return calls.Add("HandleGetGroupField"); }
  std::int32_t HandleGroupObjectOperation(NyraRequest&) override { return calls.Add("HandleGroupObjectOperation"); }
  std::int32_t HandleAddEventParticipant(NyraRequest&) override { return calls.Add("HandleAddEventParticipant"); }
  std::int32_t HandleGetMyEventAwards(NyraRequest&) override { return calls.Add("HandleGetMyEventAwards"); }
  std::int32_t HandleAwardEventParticipant(NyraRequest&) override { return calls.Add("HandleAwardEventParticipant"); }
  std::int32_t HandleCountConnections(NyraRequest&) override { return calls.Add("HandleCountConnections"); }
  std::int32_t HandleFindGroupsByMatchmakingScore(NyraRequest&) override {
    return calls.Add("HandleFindGroupsByMatchmakingScore");
  }
  std::int32_t HandleFindGroupsByRecommendationScore(NyraRequest&) override {
    return calls.Add("HandleFindGroupsByRecommendationScore");
  }
  std::int32_t HandleFindGroupsByKeyword(NyraRequest&) override { return calls.Add("HandleFindGroupsByKeyword"); }
  // Account type, connection type and target account type are three integers in a row. With the
  // values 1, 1 and 1 an exchange between them would go unnoticed, so a test should use something
  // like 1,2,3. The last argument, alert, is recorded as true or false and has nothing to do with
  // the ASYNC mark.
  std::int32_t AddConnection(std::int32_t accountType, std::int32_t connectionType, std::int32_t targetAccountType,
                             const std::string& targetUsername, const std::string& requesterCredential,
                             const std::string& requiredApproval, bool alert, bool async, const NyraCallback& callback,
                             void* userData) override {
    return calls.Add("AddConnection",
                     {Show(accountType), Show(connectionType), Show(targetAccountType), Show(targetUsername),
                      Show(requesterCredential), Show(requiredApproval), Show(alert)},
                     async, callback, userData);
  }
  std::int32_t DeleteConnection(std::int32_t accountType, std::int32_t connectionType, std::int32_t targetAccountType,
                                const std::string& targetUsername, bool async, const NyraCallback& callback,
                                void* userData) override {
    return calls.Add("DeleteConnection",
                     {Show(accountType), Show(connectionType), Show(targetAccountType), Show(targetUsername)}, async,
                     callback, userData);
  }
  std::int32_t GetConnection(std::int32_t accountType, std::int32_t connectionType, std::int32_t targetAccountType,
                             const std::string& targetUsername, bool async, const NyraCallback& callback,
                             void* userData) override {
    return calls.Add("GetConnection",
                     {Show(accountType), Show(connectionType), Show(targetAccountType), Show(targetUsername)}, async,
                     callback, userData);
  }
  // The result list stands second, before the connection type, although AddConnection,
  // DeleteConnection and GetConnection have the connection type in that position.
  std::int32_t ImportConnections(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                 std::int32_t connectionType, std::int32_t targetAccountType,
                                 const std::string& targetUsername, const std::string& secret, bool async,
                                 const NyraCallback& callback, void* userData) override {
    return calls.Add("ImportConnections",
                     {Show(accountType), Show(resultList), Show(connectionType), Show(targetAccountType),
                      Show(targetUsername), Show(secret)},
                     async, callback, userData);
  }
  // There is no connection type here. An additional text for the import type closes the argument
  // list, after the secret.
  std::int32_t ImportAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                             std::int32_t targetAccountType, const std::string& targetUsername,
                             const std::string& secret, const std::string& importType, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("ImportAccount",
                     {Show(accountType), Show(resultList), Show(targetAccountType), Show(targetUsername), Show(secret),
                      Show(importType)},
                     async, callback, userData);
  }
  // The connection type comes before the result list, the reverse of ImportConnections. Limit and
  // offset follow in that order, and the closing argument is a plain integer of seconds, recorded
  // without conversion.
  std::int32_t GetConnections(std::int32_t accountType, std::int32_t connectionType,
                              std::vector<NyraResponse>* resultList, std::int32_t limit, std::int32_t offset,
                              const std::string& gameName, bool online, std::int32_t secondsSinceLastLogin, bool async,
                              const NyraCallback& callback, void* userData) override {
    return calls.Add("GetConnections",
                     {Show(accountType), Show(connectionType), Show(resultList), Show(limit), Show(offset),
                      Show(gameName), Show(online), Show(secondsSinceLastLogin)},
                     async, callback, userData);
  }
  std::int32_t GetRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList, std::int32_t requestType,
                           std::int32_t limit, std::int32_t offset, const std::string& status, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("GetRequests",
                     {Show(accountType), Show(resultList), Show(requestType), Show(limit), Show(offset), Show(status)},
                     async, callback, userData);
  }
  // Like GetRequests but without the closing status text, so the line ends with the offset.
  std::int32_t GetSentRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                               std::int32_t requestType, std::int32_t limit, std::int32_t offset, bool async,
                               const NyraCallback& callback, void* userData) override {
    return calls.Add("GetSentRequests",
                     {Show(accountType), Show(resultList), Show(requestType), Show(limit), Show(offset)}, async,
                     callback, userData);
  }
  std::int32_t CancelRequest(std::int32_t accountType, const std::string& requestId, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("CancelRequest", {Show(accountType), Show(requestId)}, async, callback, userData);
  }
  std::int32_t AcceptRequest(std::int32_t accountType, const std::string& requestId, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("AcceptRequest", {Show(accountType), Show(requestId)}, async, callback, userData);
  }
  std::int32_t RejectRequest(std::int32_t accountType, const std::string& requestId, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("RejectRequest", {Show(accountType), Show(requestId)}, async, callback, userData);
  }
  std::int32_t IgnoreRequest(std::int32_t accountType, const std::string& requestId, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("IgnoreRequest", {Show(accountType), Show(requestId)}, async, callback, userData);
  }
  // The three texts are the user name, the language and the country. Each is recorded even if
  // empty, so the number of arguments stays the same and a value the caller left out shows as a
  // pair of quotes in its place.
  std::int32_t UpdateAccount(std::int32_t accountType, const std::string& username, const std::string& lang,
                             const std::string& country, bool async, const NyraCallback& callback,
                             void* userData) override {
    return calls.Add("UpdateAccount", {Show(accountType), Show(username), Show(lang), Show(country)}, async, callback,
                     userData);
  }
  std::int32_t GetAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                          std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                          const NyraCallback& callback, void* userData) override {
    return calls.Add("GetAccount", {Show(accountType), Show(resultList), Show(targetAccountType), Show(targetUsername)},
                     async, callback, userData);
  }
  std::int32_t SetStatusLine(std::int32_t accountType, const std::string& statusLine, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("SetStatusLine", {Show(accountType), Show(statusLine)}, async, callback, userData);
  }
  // The group id is not among the first arguments: it follows the member limit and comes before
  // the membership number. The extra fields are named as an object, or recorded as null when the
  // caller passed no map.
  std::int32_t CreateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList, std::int32_t groupType,
                           const std::string& groupName, const std::string& groupCategory,
                           const std::string& groupDescription, std::int32_t memberLimit, const std::string& groupId,
                           std::int32_t membership, std::map<std::string, std::string>* extraFields, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("CreateGroup",
                     {Show(accountType), Show(resultList), Show(groupType), Show(groupName), Show(groupCategory),
                      Show(groupDescription), Show(memberLimit), Show(groupId), Show(membership), Show(extraFields)},
                     async, callback, userData);
  }
  // Has no group type, so the group name directly follows the result list, where CreateGroup has
  // the type between them. The owners to promote and to demote are added at the end as JSON and
  // recorded by content; a JSON null for either reads null, in the same way as a missing map of
  // extra fields before them.
  std::int32_t UpdateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                           const std::string& groupName, const std::string& groupCategory,
                           const std::string& groupDescription, std::int32_t memberLimit, const std::string& groupId,
                           std::int32_t membership, std::map<std::string, std::string>* extraFields,
                           const Json::Value& promoteOwners, const Json::Value& demoteOwners, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("UpdateGroup",
                     {Show(accountType), Show(resultList), Show(groupName), Show(groupCategory), Show(groupDescription),
                      Show(memberLimit), Show(groupId), Show(membership), Show(extraFields), Show(promoteOwners),
                      Show(demoteOwners)},
                     async, callback, userData);
  }
  std::int32_t DeleteGroup(std::int32_t accountType, const std::string& groupId, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("DeleteGroup", {Show(accountType), Show(groupId)}, async, callback, userData);
  }
  std::int32_t GetGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList, const std::string& groupId,
                        bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetGroup", {Show(accountType), Show(resultList), Show(groupId)}, async, callback, userData);
  }
  // Selects by category and records limit before offset. For account type 1, a list registered as
  // results, category c, limit 20 and offset 40 the line is ListGroups(1,results,"c",20,40).
  std::int32_t ListGroups(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                          const std::string& groupCategory, std::int32_t limit, std::int32_t offset, bool async,
                          const NyraCallback& callback, void* userData) override {
    return calls.Add("ListGroups",
                     {Show(accountType), Show(resultList), Show(groupCategory), Show(limit), Show(offset)}, async,
                     callback, userData);
  }
  std::int32_t GetGroupMember(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                              const std::string& groupId, std::int32_t targetAccountType,
                              const std::string& targetUsername, bool async, const NyraCallback& callback,
                              void* userData) override {
    return calls.Add(
        "GetGroupMember",
        {Show(accountType), Show(resultList), Show(groupId), Show(targetAccountType), Show(targetUsername)}, async,
        callback, userData);
  }
  std::int32_t AddGroupMember(std::int32_t accountType, const std::string& groupId, std::int32_t targetAccountType,
                              const std::string& targetUsername, bool async, const NyraCallback& callback,
                              void* userData) override {
    return calls.Add("AddGroupMember",
                     {Show(accountType), Show(groupId), Show(targetAccountType), Show(targetUsername)}, async, callback,
                     userData);
  }
  std::int32_t JoinGroup(std::int32_t accountType, const std::string& groupId, bool async, const NyraCallback& callback,
                         void* userData) override {
    return calls.Add("JoinGroup", {Show(accountType), Show(groupId)}, async, callback, userData);
  }
  std::int32_t RemoveGroupMember(std::int32_t accountType, const std::string& groupId, std::int32_t targetAccountType,
                                 const std::string& targetUsername, bool async, const NyraCallback& callback,
                                 void* userData) override {
    return calls.Add("RemoveGroupMember",
                     {Show(accountType), Show(groupId), Show(targetAccountType), Show(targetUsername)}, async, callback,
                     userData);
  }
  std::int32_t LeaveGroup(std::int32_t accountType, const std::string& groupId, bool async,
                          const NyraCallback& callback, void* userData) override {
    return calls.Add("LeaveGroup", {Show(accountType), Show(groupId)}, async, callback, userData);
  }
  // The order differs from the other group operations: the group id and the extra fields come
  // first, and the account type only third. With id g, a map registered as fields and the types 1
  // and 2 the line begins UpdateGroupMember("g",fields,1,2. The record keeps the order of the
  // signature and doesn't bring it into line with the rest.
  std::int32_t UpdateGroupMember(const std::string& groupId, std::map<std::string, std::string>* extraFields,
                                 std::int32_t accountType, std::int32_t targetAccountType,
                                 const std::string& targetUsername, bool async, const NyraCallback& callback,
                                 void* userData) override {
    return calls.Add(
        "UpdateGroupMember",
        {Show(groupId), Show(extraFields), Show(accountType), Show(targetAccountType), Show(targetUsername)}, async,
        callback, userData);
  }
  // The last argument, owners, is a bool and reads true or false after the limit and the offset.
  std::int32_t GetGroupMembers(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                               const std::string& groupId, std::int32_t limit, std::int32_t offset, bool owners,
                               bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetGroupMembers",
                     {Show(accountType), Show(resultList), Show(groupId), Show(limit), Show(offset), Show(owners)},
                     async, callback, userData);
  }
  // The tournament object is a text here and not a JSON value. It is recorded inside quotes and
  // without escaping, so the JSON text {"a":1} appears with an additional quote on each side,
  // unlike the JSON arguments of UpdateGroup. The dates are texts too and are recorded exactly as
  // the caller wrote them.
  std::int32_t CreateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                           const std::string& eventName, const std::string& eventDescription,
                           const std::string& eventCategory, const std::string& startDate, const std::string& endDate,
                           const std::string& groupId, const std::string& tournamentObj,
                           std::map<std::string, std::string>* extraFields, bool async, const NyraCallback& callback,
                           void* userData) override {
    return calls.Add("CreateEvent",
                     {Show(accountType), Show(resultList), Show(eventName), Show(eventDescription), Show(eventCategory),
                      Show(startDate), Show(endDate), Show(groupId), Show(tournamentObj), Show(extraFields)},
                     async, callback, userData);
  }
  // The arguments of CreateEvent with the event id inserted as the third, ahead of the name, which
  // makes eleven in place of ten.
  std::int32_t UpdateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList, const std::string& eventId,
                           const std::string& eventName, const std::string& eventDescription,
                           const std::string& eventCategory, const std::string& startDate, const std::string& endDate,
                           const std::string& groupId, const std::string& tournamentObj,
                           std::map<std::string, std::string>* extraFields, bool async, const NyraCallback& callback,
                           void* userData) override {
    return calls.Add(
        "UpdateEvent",
        {Show(accountType), Show(resultList), Show(eventId), Show(eventName), Show(eventDescription),
         Show(eventCategory), Show(startDate), Show(endDate), Show(groupId), Show(tournamentObj), Show(extraFields)},
        async, callback, userData);
  }
  std::int32_t DeleteEvent(std::int32_t accountType, const std::string& eventId, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add("DeleteEvent", {Show(accountType), Show(eventId)}, async, callback, userData);
  }
  std::int32_t GetEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList, const std::string& eventId,
                        bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetEvent", {Show(accountType), Show(resultList), Show(eventId)}, async, callback, userData);
  }
  std::int32_t SearchEvents(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                            const std::string& eventCategory, const std::string& status, const std::string& keywords,
                            std::int32_t limit, std::int32_t offset, bool async, const NyraCallback& callback,
                            void* userData) override {
    return calls.Add("SearchEvents",
                     {Show(accountType), Show(resultList), Show(eventCategory), Show(status), Show(keywords),
                      Show(limit), Show(offset)},
                     async, callback, userData);
  }
  // The event type is a text while the delivery type at the end is an integer, so the first is
  // quoted in the line and the second is not.
  std::int32_t SetEventTournament(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  const std::string& eventId, const std::string& eventType,
                                  const std::string& leaderboard, std::int32_t deliveryType, bool async,
                                  const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "SetEventTournament",
        {Show(accountType), Show(resultList), Show(eventId), Show(eventType), Show(leaderboard), Show(deliveryType)},
        async, callback, userData);
  }
  // Start and end rank follow each other as integers and need different values in a test. The
  // percentile is a text: 50 is recorded as "50", in quotes, while the ranks are bare numbers.
  std::int32_t SetEventAwards(std::int32_t accountType, const std::string& eventId, std::int32_t startRank,
                              std::int32_t endRank, const std::string& gift, const std::string& percentile, bool async,
                              const NyraCallback& callback, void* userData) override {
    return calls.Add("SetEventAwards",
                     {Show(accountType), Show(eventId), Show(startRank), Show(endRank), Show(gift), Show(percentile)},
                     async, callback, userData);
  }
  std::int32_t DeleteEventAwards(std::int32_t accountType, const std::string& eventId, std::int32_t startRank,
                                 bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("DeleteEventAwards", {Show(accountType), Show(eventId), Show(startRank)}, async, callback,
                     userData);
  }
  std::int32_t PostToWall(std::int32_t accountType, std::int32_t objectType, const std::string& objectId,
                          const std::string& text, const std::string& language, bool async,
                          const NyraCallback& callback, void* userData) override {
    return calls.Add("PostToWall", {Show(accountType), Show(objectType), Show(objectId), Show(text), Show(language)},
                     async, callback, userData);
  }
  // Sort type comes before language, whereas GetFeed has language before sort type. Both are
  // texts, so only the values themselves reveal an exchange between the two.
  std::int32_t GetWall(std::int32_t accountType, std::vector<NyraResponse>* resultList, std::int32_t objectType,
                       const std::string& objectId, const std::string& sortType, const std::string& language,
                       bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "GetWall",
        {Show(accountType), Show(resultList), Show(objectType), Show(objectId), Show(sortType), Show(language)}, async,
        callback, userData);
  }
  std::int32_t GetFeed(std::int32_t accountType, std::vector<NyraResponse>* resultList, std::int32_t connectionType,
                       std::int32_t targetAccountType, const std::string& targetUsername, const std::string& language,
                       const std::string& sortType, bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetFeed",
                     {Show(accountType), Show(resultList), Show(connectionType), Show(targetAccountType),
                      Show(targetUsername), Show(language), Show(sortType)},
                     async, callback, userData);
  }
  std::int32_t AddTrophy(std::int32_t accountType, const std::string& trophyId, bool async,
                         const NyraCallback& callback, void* userData) override {
    return calls.Add("AddTrophy", {Show(accountType), Show(trophyId)}, async, callback, userData);
  }
  std::int32_t GetTrophies(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                           std::int32_t targetAccountType, const std::string& targetUsername, const std::string& game,
                           bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GetTrophies",
                     {Show(accountType), Show(resultList), Show(targetAccountType), Show(targetUsername), Show(game)},
                     async, callback, userData);
  }
  // The object is given by a number and a text, the activity by two texts. Object type 1, object
  // o, activity a and activity type like give VoteWallActivity(1,1,"o","a","like") when the
  // account type is 1 too.
  std::int32_t VoteWallActivity(std::int32_t accountType, std::int32_t objectType, const std::string& objectId,
                                const std::string& activityId, const std::string& activityType, bool async,
                                const NyraCallback& callback, void* userData) override {
    return calls.Add("VoteWallActivity",
                     {Show(accountType), Show(objectType), Show(objectId), Show(activityId), Show(activityType)}, async,
                     callback, userData);
  }
  // Has no account type, so the line starts with the address in quotes, followed by the names of
  // the two output pointers. No request is sent and the buffer pointer is left as the caller set
  // it.
  std::int32_t SendUrlRequest(const std::string& url, std::uint8_t** data, std::int32_t* dataSize, bool async,
                              const NyraCallback& callback, void* userData) override {
    return calls.Add("SendUrlRequest", {Show(url), Show(data), Show(dataSize)}, async, callback, userData);
  }
  // The new value is passed by reference and recorded by content, as "v". In GetGroupField, below,
  // the value is a pointer for the answer and is recorded by its registered name, without quotes.
  std::int32_t SetGroupField(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                             const std::string& groupId, const std::string& groupFieldName,
                             const std::string& groupFieldValue, bool async, const NyraCallback& callback,
                             void* userData) override {
    return calls.Add("SetGroupField",
                     {Show(accountType), Show(resultList), Show(groupId), Show(groupFieldName), Show(groupFieldValue)},
                     async, callback, userData);
  }
  std::int32_t GetGroupField(std::int32_t accountType, std::string* value, const std::string& groupId,
                             const std::string& groupFieldName, bool async, const NyraCallback& callback,
                             void* userData) override {
    return calls.Add("GetGroupField", {Show(accountType), Show(value), Show(groupId), Show(groupFieldName)}, async,
                     callback, userData);
  }
  // The field and the object are texts, as is the group id before them, and the type is an integer
  // between the result list and the id. Type 2, group g, field f and object o end the line with
  // 2,"g","f","o").
  std::int32_t GroupObjectOperation(std::int32_t accountType, std::vector<NyraResponse>* resultList, std::int32_t type,
                                    const std::string& groupId, const std::string& field, const std::string& object,
                                    bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("GroupObjectOperation",
                     {Show(accountType), Show(resultList), Show(type), Show(groupId), Show(field), Show(object)}, async,
                     callback, userData);
  }
  std::int32_t GetMyEventAwards(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                const std::string& eventId, bool async, const NyraCallback& callback,
                                void* userData) override {
    return calls.Add("GetMyEventAwards", {Show(accountType), Show(resultList), Show(eventId)}, async, callback,
                     userData);
  }
  std::int32_t AwardEventParticipant(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     const std::string& eventId, const std::string& participantId, bool async,
                                     const NyraCallback& callback, void* userData) override {
    return calls.Add("AwardEventParticipant", {Show(accountType), Show(resultList), Show(eventId), Show(participantId)},
                     async, callback, userData);
  }
};

// Operations exist on both sides without a partner here. Adding a credential and switching to it,
// obtaining an alias, setting approval, changing the password and the two transfer code handlers
// have no public method, while the variants with a password and the ones that fill a list of
// credentials, conflicts or user details have no handler.
class RecordingKeld : public Nyra_Keld {
 public:
  using Nyra_Keld::Nyra_Keld;
  Calls calls;
  std::int32_t HandleLogin(NyraRequest&) override { return calls.Add("HandleLogin"); }
  std::int32_t HandleAuthorize(NyraRequest&) override { return calls.Add("HandleAuthorize"); }
  std::int32_t HandleRequestAccessToken(NyraRequest&) override { return calls.Add("HandleRequestAccessToken"); }
  std::int32_t HandleAuthenticate(NyraRequest&) override { return calls.Add("HandleAuthenticate"); }
  std::int32_t HandleRegisterDevice(NyraRequest&) override { return calls.Add("HandleRegisterDevice"); }
  std::int32_t HandleCreateAccount(NyraRequest&) override { return calls.Add("HandleCreateAccount"); }
  std::int32_t HandleResetPassword(NyraRequest&) override { return calls.Add("HandleResetPassword"); }
  std::int32_t HandleAddCredential(NyraRequest&) override { return calls.Add("HandleAddCredential"); }
  std::int32_t HandleAddCredentialAndSwitch(NyraRequest&) override { return calls.Add("HandleAddCredentialAndSwitch"); }
  std::int32_t HandleUnlinkCredential(NyraRequest&) override { return calls.Add("HandleUnlinkCredential"); }
  std::int32_t HandleGetPermissions(NyraRequest&) override { return calls.Add("HandleGetPermissions"); }
  std::int32_t HandleEncryptToken(NyraRequest&) override { return calls.Add("HandleEncryptToken"); }
  std::int32_t HandleRefreshAccessToken(NyraRequest&) override { return calls.Add("HandleRefreshAccessToken"); }
  std::int32_t HandleCreateAlias(NyraRequest&) override { return calls.Add("HandleCreateAlias"); }
  std::int32_t HandleObtainAlias(NyraRequest&) override { return calls.Add("HandleObtainAlias"); }
  std::int32_t HandleFindAlias(NyraRequest&) override { return calls.Add("HandleFindAlias"); }
  std::int32_t HandleSetApproval(NyraRequest&) override { return calls.Add("HandleSetApproval"); }
  std::int32_t HandleChangePassword(NyraRequest&) override { return calls.Add("HandleChangePassword"); }
  std::int32_t HandleGetTransferCode(NyraRequest&) override { return calls.Add("HandleGetTransferCode"); }
  std::int32_t HandleLoginWithTransferCode(NyraRequest&) override { return calls.Add("HandleLoginWithTransferCode"); }
  std::int32_t Authorize(const std::string& scope, std::int32_t accountType, bool async, const NyraCallback& callback,
                         void* userData) override {
    return calls.Add("Authorize", {Show(scope), Show(accountType)}, async, callback, userData);
  }
  // User name, password and scope are recorded as they were passed, in full, so a test can check
  // that each reached its own position. LoginWithPassword leaves a line of its own name without
  // the scope and is not turned into a call of this method.
  std::int32_t Login(std::int32_t accountType, const std::string& username, const std::string& password,
                     const std::string& scope, bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("Login", {Show(accountType), Show(username), Show(password), Show(scope)}, async, callback,
                     userData);
  }
  std::int32_t LoginWithPassword(std::int32_t accountType, const std::string& username, const std::string& password,
                                 bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("LoginWithPassword", {Show(accountType), Show(username), Show(password)}, async, callback,
                     userData);
  }
  // The first parameter is the string that would receive the token. Being a pointer, it is
  // recorded by name and not by content, and it stays unchanged: code that reads it afterwards
  // finds what the test stored in it.
  std::int32_t RequestAccessToken(std::string* accessToken, const std::string& scope, std::int32_t accountType,
                                  bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("RequestAccessToken", {Show(accessToken), Show(scope), Show(accountType)}, async, callback,
                     userData);
  }
  // Keeps the order of RequestAccessToken and adds user name and password after the account type.
  std::int32_t AuthorizeWithPassword(std::string* accessToken, const std::string& scope, std::int32_t accountType,
                                     const std::string& username, const std::string& password, bool async,
                                     const NyraCallback& callback, void* userData) override {
    return calls.Add("AuthorizeWithPassword",
                     {Show(accessToken), Show(scope), Show(accountType), Show(username), Show(password)}, async,
                     callback, userData);
  }
  std::int32_t GetCredentialsList(std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                                  void* userData) override {
    return calls.Add("GetCredentialsList", {Show(resultList)}, async, callback, userData);
  }
  // Takes two account types, but only the second comes with a user name and a password. With the
  // types 1 and 2, user u, password p and a list registered as results the line is
  // GetMergeConflicts(1,2,"u","p",results).
  std::int32_t GetMergeConflicts(std::int32_t accountType1, std::int32_t accountType2, const std::string& username2,
                                 const std::string& password2, std::vector<NyraResponse>* resultList, bool async,
                                 const NyraCallback& callback, void* userData) override {
    return calls.Add("GetMergeConflicts",
                     {Show(accountType1), Show(accountType2), Show(username2), Show(password2), Show(resultList)},
                     async, callback, userData);
  }
  std::int32_t GetUserInfo(std::int32_t accountType, const std::string& username, const std::string& password,
                           std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                           void* userData) override {
    return calls.Add("GetUserInfo", {Show(accountType), Show(username), Show(password), Show(resultList)}, async,
                     callback, userData);
  }
  // The credential type comes last here, while Login and LoginWithPassword start with the account
  // type. Two texts followed by a number therefore identify this order at a glance.
  std::int32_t Authenticate(const std::string& username, const std::string& password, std::int32_t credentialType,
                            bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("Authenticate", {Show(username), Show(password), Show(credentialType)}, async, callback, userData);
  }
  // Width and height are passed by address but recorded by value with a star in front, so they
  // need no registered name: 640 and 960 read *640,*960. A null pointer reads null, which keeps a
  // missing size apart from a size of 0, recorded as *0.
  std::int32_t RegisterDevice(std::int32_t accountType, const std::string& model, const std::string& carrier,
                              const std::string& country, const std::string& language, const std::string& firmware,
                              const std::uint32_t* width, const std::uint32_t* height, bool async,
                              const NyraCallback& callback, void* userData) override {
    return calls.Add("RegisterDevice",
                     {Show(accountType), Show(model), Show(carrier), Show(country), Show(language), Show(firmware),
                      Show(width), Show(height)},
                     async, callback, userData);
  }
  std::int32_t CreateAccount(const std::string& username, std::int32_t credentialType, const std::string& password,
                             const std::string& contactAddress, const std::string& language, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("CreateAccount",
                     {Show(username), Show(credentialType), Show(password), Show(contactAddress), Show(language)},
                     async, callback, userData);
  }
  std::int32_t ResetPassword(const std::string& username, std::int32_t accountType, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("ResetPassword", {Show(username), Show(accountType)}, async, callback, userData);
  }
  // Two integers in the middle: the type of the new credential, then the one it is to be linked
  // to. User name and password come before them, and the text for an existing credential comes
  // after.
  std::int32_t AddCredential(const std::string& username, const std::string& password, std::int32_t credentialType,
                             std::int32_t credentialsToLinkTo, const std::string& ifExists, bool async,
                             const NyraCallback& callback, void* userData) override {
    return calls.Add("AddCredential",
                     {Show(username), Show(password), Show(credentialType), Show(credentialsToLinkTo), Show(ifExists)},
                     async, callback, userData);
  }
  std::int32_t UnlinkCredential(std::int32_t accountType, std::int32_t credentialType,
                                const std::string& credentialUsername, bool async, const NyraCallback& callback,
                                void* userData) override {
    return calls.Add("UnlinkCredential", {Show(accountType), Show(credentialType), Show(credentialUsername)}, async,
                     callback, userData);
  }
  std::int32_t GetPermissions(const std::string& username, std::int32_t accountType, std::int32_t credentialsToLinkTo,
                              const std::string& scopes, bool async, const NyraCallback& callback,
                              void* userData) override {
    return calls.Add("GetPermissions", {Show(username), Show(accountType), Show(credentialsToLinkTo), Show(scopes)},
                     async, callback, userData);
  }
  // The answer would go into a buffer and a size, both recorded by name. Nothing is encrypted, and
  // the token and the nonce appear in the line as plain text.
  std::int32_t EncryptToken(const std::string& token, const std::string& nonce, std::uint8_t** data,
                            std::int32_t* dataSize, bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add("EncryptToken", {Show(token), Show(nonce), Show(data), Show(dataSize)}, async, callback, userData);
  }
  // Begins with the string meant for the answer, recorded by its registered name, followed by
  // three quoted texts.
  std::int32_t RefreshAccessToken(std::string* answer, const std::string& grantType, const std::string& refreshToken,
                                  const std::string& scope, bool async, const NyraCallback& callback,
                                  void* userData) override {
    return calls.Add("RefreshAccessToken", {Show(answer), Show(grantType), Show(refreshToken), Show(scope)}, async,
                     callback, userData);
  }
  std::int32_t CreateAlias(std::int32_t accountType, std::string* alias, bool async, const NyraCallback& callback,
                           void* userData) override {
    return calls.Add("CreateAlias", {Show(accountType), Show(alias)}, async, callback, userData);
  }
  // Two strings of different kinds stand next to each other: the pointer for the result is
  // recorded by name, the alias to look for by content. A string registered as found and the alias
  // a give FindAlias(1,found,"a") for account type 1.
  std::int32_t FindAlias(std::int32_t accountType, std::string* found, const std::string& alias, bool async,
                         const NyraCallback& callback, void* userData) override {
    return calls.Add("FindAlias", {Show(accountType), Show(found), Show(alias)}, async, callback, userData);
  }
};

// Besides the operations that exist in both forms it has four handlers without a public method:
// for a range of an asset, for downloading to a file, for a single coupon and for an asset rule.
class RecordingQuen : public Nyra_Quen {
 public:
  using Nyra_Quen::Nyra_Quen;
  Calls calls;
  std::int32_t HandleGetAsset(NyraRequest&) override { return calls.Add("HandleGetAsset"); }
  std::int32_t HandleGetAssetRange(NyraRequest&) override { return calls.Add("HandleGetAssetRange"); }
  std::int32_t HandleUploadAsset(NyraRequest&) override { return calls.Add("HandleUploadAsset"); }
  std::int32_t HandleGetAssetHash(NyraRequest&) override { return calls.Add("HandleGetAssetHash"); }
  std::int32_t HandleGetAssetSize(NyraRequest&) override { return calls.Add("HandleGetAssetSize"); }
  std::int32_t HandleCreateCoupons(NyraRequest&) override { return calls.Add("HandleCreateCoupons"); }
  std::int32_t HandleRedeemCoupon(NyraRequest&) override { return calls.Add("HandleRedeemCoupon"); }
  std::int32_t HandleGetAssetUrl(NyraRequest&) override { return calls.Add("HandleGetAssetUrl"); }
  std::int32_t HandleGetAssetETag(NyraRequest&) override { return calls.Add("HandleGetAssetETag"); }
  std::int32_t HandleDownloadAssetToFile(NyraRequest&) override { return calls.Add("HandleDownloadAssetToFile"); }
  std::int32_t HandleGetCoupon(NyraRequest&) override { return calls.Add("HandleGetCoupon"); }
  std::int32_t HandleGetAssetRule(NyraRequest&) override { return calls.Add("HandleGetAssetRule"); }
  // The offsets are signed and recorded as they are, so a caller's -1 stays visible as -1 in the
  // line. They aren't checked against each other or against any size.
  std::int32_t GetAsset(const std::string& assetName, std::uint8_t** data, std::int32_t* dataSize,
                        std::int32_t fromOffset, std::int32_t toOffset, bool async, const NyraCallback& callback,
                        void* userData) override {
    return calls.Add("GetAsset", {Show(assetName), Show(data), Show(dataSize), Show(fromOffset), Show(toOffset)}, async,
                     callback, userData);
  }
  // The bytes are recorded by the registered name of the buffer and not by content, unlike the
  // payload in RecordingPilvo. The size is therefore an argument in its own right and isn't used
  // to read the buffer: with a buffer registered as bytes, a size of 4 and both flags false the
  // line ends bytes,4,false,false).
  std::int32_t UploadAsset(std::int32_t accountType, const std::string& assetName, const std::uint8_t* bytes,
                           std::uint32_t dataSize, bool overrideExisting, bool onlyThisClient, bool async,
                           const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "UploadAsset",
        {Show(accountType), Show(assetName), Show(bytes), Show(dataSize), Show(overrideExisting), Show(onlyThisClient)},
        async, callback, userData);
  }
  std::int32_t GetAssetHash(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                            const NyraCallback& callback, void* userData) override {
    return calls.Add("GetAssetHash", {Show(assetName), Show(resultList)}, async, callback, userData);
  }
  std::int32_t GetAssetSize(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                            const NyraCallback& callback, void* userData) override {
    return calls.Add("GetAssetSize", {Show(assetName), Show(resultList)}, async, callback, userData);
  }
  // The string for the created coupons stands third, between the data text and three unsigned
  // numbers: length, count and uses, in that order. No codes are produced, so the string keeps the
  // content the test gave it.
  std::int32_t CreateCoupons(std::int32_t accountType, const std::string& data, std::string* coupons,
                             std::uint32_t couponLength, std::uint32_t numberOfCoupons, std::uint32_t couponUses,
                             bool async, const NyraCallback& callback, void* userData) override {
    return calls.Add(
        "CreateCoupons",
        {Show(accountType), Show(data), Show(coupons), Show(couponLength), Show(numberOfCoupons), Show(couponUses)},
        async, callback, userData);
  }
  std::int32_t RedeemCoupon(const std::string& couponCode, std::uint8_t** data, std::int32_t* dataSize, bool async,
                            const NyraCallback& callback, void* userData) override {
    return calls.Add("RedeemCoupon", {Show(couponCode), Show(data), Show(dataSize)}, async, callback, userData);
  }
  // The address of the asset would be written to the string behind the pointer; here only the
  // registered name of that string is recorded, and its content stays as it was.
  std::int32_t GetAssetUrl(const std::string& assetName, std::string* url, bool async, const NyraCallback& callback,
                           void* userData) override {
    return calls.Add("GetAssetUrl", {Show(assetName), Show(url)}, async, callback, userData);
  }
  std::int32_t GetAssetETag(const std::string& assetName, std::string* etag, bool async, const NyraCallback& callback,
                            void* userData) override {
    return calls.Add("GetAssetETag", {Show(assetName), Show(etag)}, async, callback, userData);
  }
};

// Has handlers only, so its lines are bare names without arguments and can't carry the ASYNC mark.
// A test learns from it which operation was chosen, but not what the request contained.
class RecordingGlobalDeviceID : public Nyra_GlobalDeviceID {
 public:
  using Nyra_GlobalDeviceID::Nyra_GlobalDeviceID;
  Calls calls;
  std::int32_t HandleAssignGlobalId(NyraRequest&) override { return calls.Add("HandleAssignGlobalId"); }
  std::int32_t HandleUpdateDeviceId(NyraRequest&) override { return calls.Add("HandleUpdateDeviceId"); }
  std::int32_t HandleGetDeviceId(NyraRequest&) override { return calls.Add("HandleGetDeviceId"); }
  std::int32_t HandleGetGlobalId(NyraRequest&) override { return calls.Add("HandleGetGlobalId"); }
};

}  // namespace online_test
