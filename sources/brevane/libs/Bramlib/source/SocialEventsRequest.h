#pragma once
// SocialEventsRequest: one piece of work for the community events worker, with its own JSON input.
#include <cstdint>
#include <memory>
#include <utility>

#include "tracking/TrackingJson.h"

struct SocialEventsRequest {
  enum Kind : std::int32_t {
    kRequestApplyConfig = 0,          // data: the events configuration object
    kRequestFetchEvents = 1,          // data: array of event ids
    kRequestFetchParticipations = 2,  // data: null
    kRequestDismissEvent = 3,         // data: the id of a finished event
  };

  // The record and its counter in one allocation; the data is taken over (left null).
  static std::shared_ptr<SocialEventsRequest> Make(std::int32_t kind, vtotv3::JsonValue&& data,
                                                   std::int32_t accountType) {
    auto request = std::make_shared<SocialEventsRequest>();
    request->kind = kind;
    request->data = std::move(data);
    request->accountType = accountType;
    return request;
  }

  std::int32_t kind = kRequestApplyConfig;
  vtotv3::JsonValue data;
  std::int32_t accountType = 0;
};
