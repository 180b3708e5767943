#pragma once
// Sending a field's block write to the console: through its block with WriteImageRange, or, in an
// area where no block starts, by its console address with WriteBlock. Pages and zep-cli send every
// setting this way, so both write exactly the same bytes.

#include "protocol/schema/FieldCodec.h"

#include <cstdint>

namespace zep {
class ConsoleFunctions;
}

namespace zep::schema {

// What the function layer returns: 1 when the write was queued, 0 when it could not be sent.
int SendBlockWrite(ConsoleFunctions& function, const BlockWrite& write, uint32_t timeoutMs);

// The bytes from the first element's block write to the end of the last one's, as one write.
BlockWrite SpanningWrite(FieldRef first, FieldRef last);

} // namespace zep::schema
