/*
 * Builds and clears the parsed header of a wave file. AddNode appends, so the list keeps the order
 * in which chunks were added, and the header owns the nodes until Clear, which the destructor also
 * calls.
 */
#include "pell_mswav_headers.h"

#include <cstring>

#include "pell_memory.h"

namespace pell {

bool MSWavHeader::AddNode(std::int32_t offset, std::int32_t size) {
  // The first node and the later ones come from two sites, so a failing first one shows apart.
  WavDataNode* node = dataNodes ? PellNew<WavDataNode>(PELL_SITE("MSHeaders", "AddNode"))
                                : PellNew<WavDataNode>(PELL_SITE("pell_decoder_mswav", "ParseFile"));
  if (!node) return false;
  node->offset = offset;
  node->size = size;
  WavDataNode** tail = &dataNodes;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return true;
}

// Frees the nodes and resets the fields, so one header can be filled again.
void MSWavHeader::Clear() {
  while (dataNodes) {
    WavDataNode* next = dataNodes->next;
    PellDelete(dataNodes);
    dataNodes = next;
  }
  std::memset(riffId, 0, sizeof(riffId));
  riffSize = 0;
  std::memset(formType, 0, sizeof(formType));
  std::memset(fmtId, 0, sizeof(fmtId));
  fmtSize = 0;
  format = WavFormat{};
  fmtOffset = 0;
  std::memset(dataId, 0, sizeof(dataId));
  dataSize = 0;
  std::memset(factId, 0, sizeof(factId));
  factSize = 0;
  factSampleCount = 0;
}

// The ids are four bytes without a NUL, hence memcmp; case matters.
bool MSWavHeader::IsRiffWave() const {
  return std::memcmp(riffId, "RIFF", 4) == 0 && std::memcmp(formType, "WAVE", 4) == 0;
}

}  // namespace pell
