#pragma once
// The anchor of the tracking benchmarks: one upload's body posted to the loopback "/binary" route
// through a plain libcurl easy handle, verifying the same CA and closing the connection after it,
// as the upload client does.
#include <curl/curl.h>

#include <cstddef>
#include <string>

namespace bench {

inline std::size_t DiscardAnswer(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// True when the post went through and the service answered 200.
inline bool PlainTrackingPost(CURL* easy, const std::string& url, const std::string& caFile, const std::string& body,
                              const std::string& digest) {
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/vt-stream");
  headers = curl_slist_append(headers, "Connection: close");
  headers = curl_slist_append(headers, ("X-TRS-sha1: " + digest).c_str());
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardAnswer);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  long code = 0;
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  curl_slist_free_all(headers);
  return result == CURLE_OK && code == 200;
}

}  // namespace bench
