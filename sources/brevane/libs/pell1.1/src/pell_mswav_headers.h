#pragma once
// What the wave decoder keeps of a RIFF/WAVE file after one parse: the RIFF, "fmt " and "fact"
// fields and the list of "data" chunks. All cursors of a decoder read it; none changes it.
#include <cstdint>

namespace pell {

constexpr std::uint16_t kWavFormatPCM = 1;
constexpr std::uint16_t kWavFormatMSADPCM = 2;
constexpr std::uint16_t kWavFormatIMAADPCM = 17;

// The first 16 bytes of a "fmt " chunk.
struct WavFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};

// One "data" chunk: where its 8-byte chunk header lies in the file and the size of its body.
struct WavDataNode {
  std::int32_t offset = 0;
  std::int32_t size = 0;
  WavDataNode* next = nullptr;
};

struct MSWavHeader {
  char riffId[4] = {};
  std::uint32_t riffSize = 0;
  char formType[4] = {};
  char fmtId[4] = {};
  std::uint32_t fmtSize = 0;
  WavFormat format;
  // File offset of the "fmt " body: the MS ADPCM extension follows its first 16 bytes.
  std::int32_t fmtOffset = 0;
  char dataId[4] = {};
  std::uint32_t dataSize = 0;
  char factId[4] = {};
  std::uint32_t factSize = 0;
  std::uint32_t factSampleCount = 0;  // frames; 0 without a "fact" chunk
  WavDataNode* dataNodes = nullptr;

  MSWavHeader() = default;
  ~MSWavHeader() { Clear(); }
  MSWavHeader(const MSWavHeader&) = delete;
  MSWavHeader& operator=(const MSWavHeader&) = delete;

  // Appends a data chunk at the end of the list; false when the node cannot be allocated.
  bool AddNode(std::int32_t offset, std::int32_t size);
  // Back to the cleared header: no fields, no data chunks.
  void Clear();
  bool IsRiffWave() const;
};

}  // namespace pell
