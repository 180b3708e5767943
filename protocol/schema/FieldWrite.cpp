/*
 * Sends a field's block write through its block, or by console address with bytes from the
 * settings image, and joins two elements' writes into one.
 */
#include "protocol/schema/FieldWrite.h"

#include "protocol/ConsoleFunctions.h"
#include "protocol/LinkInformation.h"

namespace zep::schema {

int SendBlockWrite(ConsoleFunctions& function, const BlockWrite& write, uint32_t timeoutMs) {
    if (write.length == 0) return 0;
    if (!write.ByAddress()) return function.WriteImageRange(write.blockBase, write.imageOffset, write.length, timeoutMs);
    const uint8_t* image = function.GetSettingsImage();
    // With no image, or a range past kSettingsImageSize, nothing is sent and 0 is returned.
    if (image == nullptr || write.imageOffset + write.length > kSettingsImageSize) return 0;
    return function.WriteBlock(write.address, write.length, image + write.imageOffset, timeoutMs);
}

BlockWrite SpanningWrite(FieldRef first, FieldRef last) {
    const BlockWrite from = WriteOf(first);
    const BlockWrite to = WriteOf(last);
    // Empty when either write is empty or the last ends before the first starts. For example, from
    // at offset 16 and to at 39 with 4 bytes gives 39 + 4 - 16 = 27 bytes.
    if (from.length == 0 || to.length == 0 || to.imageOffset + to.length <= from.imageOffset) return {};
    BlockWrite span = from;
    span.length = to.imageOffset + to.length - from.imageOffset;
    return span;
}

} // namespace zep::schema
