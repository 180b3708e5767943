/*
 * Decides what keeps a console from an element of a field, checking model, then firmware, then the
 * unit's fixed elements, and turns the result into a sentence for the pages and the command line.
 */
#include "protocol/schema/Availability.h"

namespace zep::schema {

Lack WhatLacks(FieldRef ref, const ConsoleFacts& console) {
    const Availability& available = ref->available;
    if (!console.Has(available.needs)) return Lack::Model;
    if (!console.HasFirmware(available.since)) return Lack::Firmware;
    // Fixed only when the rule names a unit, the console is that unit, and the element's bit is
    // set. The element < 32 test keeps the shift within the 32-bit mask; for example unit 0x11,
    // element 3 gives Fixed.
    const bool fixed = available.fixedOnUnit != 0 && console.unit == available.fixedOnUnit &&
                       ref.element < 32 && ((available.fixedElements >> ref.element) & 1u) != 0;
    return fixed ? Lack::Fixed : Lack::Nothing;
}

std::string WhyUnavailable(FieldRef ref, const ConsoleFacts& console) {
    switch (WhatLacks(ref, console)) {
    case Lack::Nothing:
        return {};
    case Lack::Model: {
        const ConsoleModel& model = console.Model();
        return "is not on this console's model (model code " +
               std::to_string(ModelCodeOf(console.modelByte)) + ", " + std::string(model.family) + ")";
    }
    case Lack::Firmware:
        return "needs firmware " + ref->available.since.Text() + " or later; the console has " +
               console.firmware.Text();
    case Lack::Fixed:
        return "is kept fixed by the console on this unit";
    }
    // Reached only for a Lack value that none of the cases names.
    return {};
}

} // namespace zep::schema
