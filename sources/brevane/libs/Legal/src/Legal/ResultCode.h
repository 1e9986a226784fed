#pragma once
// The compliance library's result codes: every operation answers one of these (a signed 32-bit
// number), never an exception. The numbers are the library's published ones.
#include <cstdint>

namespace Legal {

enum ResultCode : std::int32_t {
  SUCCESS = 0,
  OPERATION_ALREADY_IN_PROGRESS = 1,
  OPERATION_CANCELLED = 2,
  FILE_ERROR = 3,
  ASYNC_MANAGER_NULL = 4,
  ASYNC_MANAGER_CLOSED = 5,
  NO_SERVER_URL = 6,
  NO_CREDENTIAL = 7,
  REQUEST_FAILED = 8,
  // The consent-code request refused by the server. The library publishes these numbers without a
  // meaning of its own (the server's error numbers carry it), so each is named after the refusal
  // it comes from: error -1; error -5 with "additional" -28 or none; -5 with another number; -5
  // with -27; error -2.
  CONSENT_CODE_ERROR_1 = 9,
  CONSENT_CODE_ERROR_5 = 10,
  CONSENT_CODE_ERROR_5_OTHER = 11,
  CONSENT_CODE_ERROR_5_27 = 12,
  CONSENT_CODE_ERROR_2 = 13,
  NO_CALLBACK = 14,
  EMPTY_COUNTRY = 15,
  INVALID_AGE = 16,
  INVALID_NAME_FORMAT = 17,
  INVALID_PHONE_NUMBER = 18,
  INVALID_NATIONAL_ID = 19,
  INVALID_USER_NAME = 20,
  INVALID_PARENT_PHONE = 21,
  INVALID_GAME_TYPE = 22,
  REGISTERED_USER_CANNOT_CHANGE_PRIOR_CONSENT = 23,
  REGISTERED_USER_CANNOT_CHANGE_AGE = 24,
  REGISTERED_USER_CANNOT_CHANGE_GENDER = 25,
  REGISTERED_USER_CANNOT_CHANGE_COUNTRY = 26,
  NAME_AND_NATIONAL_ID_MISMATCH = 27,
  INVALID_JSON = 28,
  OUTSIDE_ALLOWED_PLAY_TIME = 29,
  DAILY_TIME_LIMIT_EXCEEDED = 31,
  CACHE_WRITE_FAILED = 34,
  LIB_NOT_INITIALIZED = 39,
  LIB_ALREADY_INITIALIZED = 40,
  NIGHT_TIME_BLOCKED = 41,
  USER_NOT_REGISTERED = 42,
  NO_PARENTAL_APPROVAL = 43,
  PIN_CODE_EXPIRED = 44,
  NO_COUNTRYCODE = 45,
  ECOMM_TOO_MANY_HOURLY_ATTEMPTS = 46,
  ECOMM_TOO_MANY_DAILY_ATTEMPTS = 47,
  ECOMM_TOO_MANY_MINUTE_ATTEMPTS = 48,
  REGISTRATION_NOT_COMPLETED = 49,
  GOV_CHECKS_FAILED = 50,
  INVALID_TIMESTAMP = 51,
  JSON_NOT_INITIALIZED = 52,
  INVALID_STORE_TYPE = 53,
  INVALID_CONFIG_PROVIDER = 54,
  NOT_SUPPORTED = 55,
};

}  // namespace Legal
