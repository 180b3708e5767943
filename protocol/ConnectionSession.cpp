/*
 * Turns the function layer's posted notifications into observer events. HandleMessage takes each
 * consoleReply or consoleTimeout, and OnReplyData drives the read-all by passing each block reply
 * back to ConsoleFunctions::ReadAllStep. It marks the session ready once the identification that
 * follows the read-all arrives.
 */
#include "protocol/ConnectionSession.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsMap.h"

namespace zep {

// The reply's pending bit is cleared before anything else, so a later push of the same kind can
// post again. A timeout lParam of 0 comes from three misses of an ordinary request.
bool ConnectionSession::HandleMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    if (message == Messages().consoleReply) {
        const auto messageNumber = static_cast<uint8_t>(wParam);
        function_.NotificationTaken(messageNumber);
        OnReplyData(messageNumber, lParam);
        return true;
    }
    if (message == Messages().consoleTimeout) {
        if (lParam == 0) {
            observer_.OnGivenUp();
        } else if (lParam == kMsgHello) {
            observer_.OnNotFound();
        } else if (lParam == kMsgReadBlock) {
            observer_.OnStoppedAnswering();
        } else {
            observer_.OnRequestTimedOut(lParam);
        }
        return true;
    }
    return false;
}

void ConnectionSession::OnReplyData(uint8_t messageNumber, int64_t value) {
    const LinkInformation* info = function_.GetLinkInfo();
    switch (messageNumber) {
    case kMsgHello:
        if (info && info->address == 0 && value == 1) observer_.OnConsoleAnswered();
        break;
    case kMsgReadBlock:
        // The value of a block reply is the block's address, which ReadAllStep matches to pick the
        // next table entry.
        if (info && info->readAllComplete == 0) {
            function_.ReadAllStep(value, false);
            observer_.OnReadProgress(info->readAllComplete ? 100 : ReadAllPercent(info->readAllIndex));
        }
        break;
    case kMsgIdentify:
        if (value == kValueFirmwareTooOld) {
            observer_.OnFirmwareTooOld();
        } else if (value == kValueFirstUnit && info && info->readAllComplete != 0) {
            const uint8_t* image = function_.GetSettingsImage();
            // A console with a second unit says so in bit 2 of image byte 17.
            if (info->address == kUnitFirst && image && (image[17] & 0x04)) function_.Identify(kUnitSecond);
            ready_ = true;
            observer_.OnReady();
        }
        break;
    default:
        break;
    }
    observer_.OnReply(messageNumber, value);
}

} // namespace zep
