#include "protocol/ConsoleLink.h"

#include "protocol/FrameCodec.h"

namespace zep {

void ConsoleLink::DrainFrames(LockedByteQueue& received) {
    LinkEvents* handler = events;
    // The owner's thread (the window) never pauses between frames: a burst is parsed in one go.
    DrainReceived(
        received,
        [handler](const uint8_t* data, size_t available) {
            return handler ? handler->HandleReceived(data, available) : DecodeFrame(data, available);
        },
        std::chrono::microseconds(0));
    NoteIdentifiedUnit(); // the frames may have identified the unit or started the read-all
}

} // namespace zep
