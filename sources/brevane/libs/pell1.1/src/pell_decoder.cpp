#include "pell_decoder.h"

namespace pell {

void DecoderInterface::DestroyCursor(DecoderCursorInterface* cursor) { PellDelete(cursor); }

}  // namespace pell
