/*
 * Looks up a console's model by its code, falls back to a catch-all HDMI-switch row, checks the
 * table's order at compile time and adds the model byte's input-loss feature.
 */
#include "protocol/ConsoleModel.h"

#include <algorithm>

namespace zep {
namespace {

// Any code the table does not list.
constexpr ConsoleModel kOtherModel{
    .code = 0xFF, .family = "HDMI switch", .features = ModelFeature::HdmiSwitch | ModelFeature::DcOutputMode};

// Strictly rising codes rule out both duplicate and unsorted rows; a bad table stops the build.
constexpr bool CodesAreUniqueAndSorted() {
    for (size_t i = 1; i < kConsoleModels.size(); ++i)
        if (kConsoleModels[i - 1].code >= kConsoleModels[i].code) return false;
    return true;
}
static_assert(CodesAreUniqueAndSorted(), "one row per model code, in order");

} // namespace

std::string FirmwareVersion::Text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
           std::to_string(revision);
}

const ConsoleModel& ModelOf(int code) {
    const auto found = std::find_if(kConsoleModels.begin(), kConsoleModels.end(),
                                    [code](const ConsoleModel& model) { return model.code == code; });
    // An unlisted code, such as 3, gets kOtherModel.
    return found != kConsoleModels.end() ? *found : kOtherModel;
}

ModelFeature ConsoleFacts::Features() const {
    // A set bit means no shutdown: byte 0x08 adds nothing, 0x00 adds InputLossShutdown.
    const bool inputLoss = (modelByte & kModelByteNoInputLoss) == 0;
    return Model().features | (inputLoss ? ModelFeature::InputLossShutdown : ModelFeature::None);
}

} // namespace zep
