#include "protocol/ConsoleLink.h"

#include "protocol/FrameCodec.h"

namespace zep {

void ConsoleLink::DrainFrames(LockedByteQueue& received) {
    LinkEvents* handler = events;
    DrainReceived(received, [handler](const uint8_t* data, size_t available) {
        return handler ? handler->HandleReceived(data, available) : DecodeFrame(data, available);
    });
    NoteIdentifiedUnit(); // the frames may have identified the unit or started the read-all
}

} // namespace zep
