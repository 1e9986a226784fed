#pragma once
// Small persistent texts (identifiers, markers, flags) kept outside the application's data, in two
// scopes: shared between the maker's games (the access group) and local to this application (its
// bundle identifier).
//
// On Linux the store is a folder, kiv::PlatformConfig::Instance().keychain, with one sub-folder per
// service and one file per item, created with mode 0600 (folders 0700). Item keys are encoded into
// file names that cannot leave the service folder. Values are never logged; nothing here logs.
//
// Besides the plain items of a scope (a key and its value), the store keeps generic-password items
// described by attributes (generic, service, account, label, description, value, access group),
// as older versions of the application wrote them. A plain item is the generic-password item whose
// service is the scope's (the access group in the shared scope, which also carries the access
// group attribute), whose account is its key and that has no other attribute: the attribute
// operations see plain items as such items, and an item changed into that shape becomes a plain
// item again.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

class ShareKeychainStore {
 public:
  enum Result : int {
    kDone = 0,
    kMissingArgument = 2,  // key or value missing
    kAddFailed = 3,
    kDeleteFailed = 4,
    kUpdateFailed = 5,
  };

  // The access group is the developer team identifier of the platform configuration followed by
  // this suffix; the application scope's service is the configuration's bundle identifier.
  static constexpr const char* kAccessGroupSuffix = ".com.vantorel.SingleSignonGames";

  // Attributes of a generic-password item, by name. "class" is accepted and dropped (every item is
  // a generic password).
  using Attributes = std::map<std::string, std::string>;
  static constexpr const char* kClass = "class";
  static constexpr const char* kGeneric = "generic";
  static constexpr const char* kServiceAttribute = "service";
  static constexpr const char* kAccount = "account";
  static constexpr const char* kLabel = "label";
  static constexpr const char* kDescription = "description";
  static constexpr const char* kValue = "value";
  static constexpr const char* kAccessGroupAttribute = "access_group";

  // The process-wide store, created on first use (once, also under concurrent first calls).
  static ShareKeychainStore& Instance();

  // Every store holds the same two texts; the folder is read from the platform configuration at
  // each operation.
  ShareKeychainStore();

  // The stored text; empty when the key is missing, nothing is stored or reading fails. The plain
  // item of the key answers first, else an item of the key with further attributes. An item of
  // the older layout (its value in the account attribute, its key in the generic attribute, the
  // application's service) answers first and is then converted to the current layout.
  std::string Read(const char* key, bool shared) const;
  std::string GetString(const char* key) const { return Read(key, true); }
  std::string ReadLocal(const char* key) const { return Read(key, false); }
  // Stores the value (an existing item is updated, else a new one is added); an item of the older
  // layout is converted to the current one holding the value (kUpdateFailed when that fails).
  int Write(const char* key, const char* value, bool shared) const;
  // Deletes the older-layout item of the key when there is one (and nothing else), else the current
  // one: kDone, kMissingArgument or kDeleteFailed.
  int Remove(const char* key, bool shared) const;
  // The query of the key's older-layout item: the application's service, generic = key, and the
  // access group in the shared scope.
  Attributes LegacyQuery(const char* key, bool shared) const;
  // The query of the key's current item: the scope's service, account = key, and the access group
  // in the shared scope. It also finds an item that carries further attributes (a label, a
  // description): Read, Write and Remove work on such an item as on a plain one.
  Attributes DataQuery(const char* key, bool shared) const;

  // The installation's key of that name: `bytes` random bytes made on the first call and kept in
  // the scope (as hexadecimal text) from then on; in the shared scope every game of the maker on
  // this machine finds the same key. Empty when the keychain cannot keep one: what would be sealed
  // with it is then not kept. Never logged.
  std::string InstallationKey(const char* name, std::size_t bytes, bool shared) const;

  // Generic-password items. A query names the service and any further attributes; an item
  // matches when it holds every one of them with the same value. The first match in a fixed order
  // (the plain item of the query's account first) counts.
  // The matching item's attributes, its value included; false when none matches.
  bool FindItem(const Attributes& query, Attributes* found) const;
  // Adds an item; kAddFailed when it has no service, an item with the same service, account and
  // access group exists, or writing fails.
  int AddItem(const Attributes& item) const;
  // Sets the given attributes on the matching item; kUpdateFailed when none matches or writing fails.
  int UpdateItem(const Attributes& query, const Attributes& changes) const;
  // Deletes the matching item; kDeleteFailed when none matches or deleting fails.
  int DeleteItem(const Attributes& query) const;

  // The file form of an attribute item: "BKI1\n", then per attribute its name, a line feed, the
  // decimal byte count of its value, a line feed, the value and a line feed. DecodeItem rejects
  // anything else (a truncated file, a count past the end, a repeated name).
  static std::string EncodeItem(const Attributes& item);
  static bool DecodeItem(std::string_view bytes, Attributes& item);

  const std::string& AccessGroup() const { return accessGroup_; }
  const std::string& Service() const { return service_; }

  // The file name of a key: "k_" and the key with every byte outside [A-Za-z0-9_-] written as %XX
  // (dots too, so no name is "." or ".."); keys too long for one file name are named by their
  // SHA-1 ("h_" and 40 digits).
  static std::string EncodeKey(const std::string& key);

 private:
  std::string ScopeFolder(bool shared) const;
  // The current-layout item's text.
  std::string ReadCurrent(const char* key, bool shared) const;
  int WriteCurrent(const char* key, const char* value, bool shared) const;
  // Turns the older-layout item that holds storedValue into the current layout holding value.
  int ConvertLegacyItem(const char* key, const std::string& storedValue, const std::string& value, bool shared) const;
  std::string ServiceFolder(const std::string& service) const;
  // Whether the attributes describe a plain item, and of which scope.
  bool IsPlainItem(const Attributes& item, bool* shared) const;
  // Every item of the service folder that matches, with the path of its file, in search order.
  struct Match {
    std::string path;
    Attributes attributes;
    bool plain = false;
    bool shared = false;
  };
  bool FindMatch(const Attributes& query, Match* match) const;
  // Writes the item where its shape says (a plain item's file or a fresh attribute file).
  int StoreItem(const Attributes& item, int failure) const;

  std::string accessGroup_;
  std::string service_;
  // The two scopes' folder names, encoded once: every read asks for them.
  std::string encodedAccessGroup_;
  std::string encodedService_;
};
