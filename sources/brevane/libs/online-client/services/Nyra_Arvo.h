#pragma once
// Front-end of the data-centre service (service index 17): creates its client on demand for the
// configured data-centre host and answers operation 9001 (the data centres of a client
// identifier) for request objects.
#include <cstdint>
#include <memory>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraFrontEnd.h"

class Nyra_Arvo : public NyraFrontEnd {
 public:
  // Tag of the response records of the data-centre list.
  static constexpr std::int32_t kDataCenterTag = 28;

  explicit Nyra_Arvo(std::weak_ptr<NyraContext> client);
  ~Nyra_Arvo() override;

  // Creates the service client when there is none: 0, -1 when none could be made, 811 without a
  // client.
  virtual std::int32_t StartArvo();
  // "client_id" (text, required) and "country" (text, optional): the list as response records.
  virtual std::int32_t HandleGetDataCenters(NyraRequest& request);
};
