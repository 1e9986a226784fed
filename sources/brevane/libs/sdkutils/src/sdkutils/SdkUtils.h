#pragma once
// Every SDK helper in one include.
#include "sdkutils/Base64.h"
#include "sdkutils/Compression.h"
#include "sdkutils/Des.h"
#include "sdkutils/Diagnostics.h"
#include "sdkutils/Numbers.h"
#include "sdkutils/Sha1.h"
#include "sdkutils/TimeText.h"
#include "sdkutils/Uuid.h"
#include "sdkutils/Xxtea.h"
