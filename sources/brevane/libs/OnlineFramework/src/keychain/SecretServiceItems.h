#pragma once
// The desktop's keychain for ShareKeychainStore: generic-password items kept by the Secret Service
// (the freedesktop.org API, through libsecret) in its default collection, one item per keychain
// item. Every item carries all the store's attributes (an absent one as the empty text), so that a
// search by some of them finds what the file store's matching finds; the value is the item's
// secret. Nothing here logs a value.
#include <map>
#include <string>
#include <vector>

namespace keychain {

using SecretAttributes = std::map<std::string, std::string>;

// Whether the Secret Service keeps the items: asked for while kiv::PlatformConfig's
// keychainSecretService is set, once per process (a service that does not answer then is not
// asked again). When none answers, the log says once that the items stay in 0600 files.
bool SecretServiceRuns();

// The items holding every attribute of the query with the same value (the value too, when the
// query names one), each with its attributes (empty ones left out) and its value; false when the
// service fails.
bool SecretSearch(const SecretAttributes& query, std::vector<SecretAttributes>* found);
// Stores the item (its value as the secret): an item with the very same attributes takes the new
// value. False when the service fails.
bool SecretStore(const SecretAttributes& item);
// Deletes the items with exactly these attributes; false when none went or the service fails.
bool SecretClear(const SecretAttributes& item);

// Tests only: the next SecretServiceRuns asks the service again.
void ForgetSecretService();

}  // namespace keychain
