#pragma once
// The plain libcurl anchors' write callback: appends what the transfer receives to the
// std::string given as CURLOPT_WRITEDATA.
#include <cstddef>
#include <string>

namespace bench {

inline std::size_t AppendToAnswer(char* data, std::size_t size, std::size_t count, void* answer) {
  static_cast<std::string*>(answer)->append(data, size * count);
  return size * count;
}

}  // namespace bench
