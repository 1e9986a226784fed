/*
 * Destroys any stream's cursor through PellDelete, the counterpart of PellNew.
 */
#include "pell_stream.h"

namespace pell {

void StreamInterface::DestroyCursor(StreamCursorInterface* cursor) { PellDelete(cursor); }

}  // namespace pell
