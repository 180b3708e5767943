#pragma once
// Which consoles have which settings: from which firmware on, on which models, and what a unit keeps
// fixed. The rules below are the one place for these facts about fields; Schema.h writes them into
// every field's `available`, pages hide or disable what a console lacks, and zep-cli set refuses it.

#include "protocol/ConsoleModel.h"
#include "protocol/schema/Field.h"

#include <string>
#include <string_view>

namespace zep::schema {

// The fields a rule is for: a field's table name ("projector2.rs232.{}.command"), where "*" stands
// for any run of characters. The first rule that matches a field decides.
struct AvailabilityRule {
    std::string_view pattern;
    Availability available;
};

inline constexpr uint8_t kMainUnit = 0x11;
// Ports 4 and 5 (elements 3 and 4) of the main unit have line settings the console keeps fixed.
inline constexpr uint32_t kMainUnitFixedPorts = 1u << 3 | 1u << 4;

namespace availability_rules {
using F = ModelFeature;
inline constexpr AvailabilityRule kAvailabilityRules[] = {
    {"startup.amp_delay", {.since = firmware::kAmplifierDelay}},
    {"power.start{}.multiview", {.needs = F::Multiview}},
    {"power.*.projector2", {.since = firmware::kSecondProjector}},
    {"power.pc.hdmi_always_on", {.since = firmware::kHdmiOutputAlwaysOn, .needs = F::HdmiSwitch}},
    {"power.dc.mode", {.needs = F::DcOutputMode}},
    {"power.dc.*_delay", {.since = firmware::kDcOutputDelays}},
    {"motor.*.projector2", {.since = firmware::kSecondProjector}},
    {"touchlcd.input_loss.*",
     {.since = firmware::kInputLossShutdown, .needs = F::HdmiSwitch | F::InputLossShutdown}},
    {"touchlcd.schedule.*", {.since = firmware::kSchedules}},
    {"touchlcd.clock.logo", {.since = firmware::kLogoClock}},
    {"projector*.rs232.tx_wait", {.since = firmware::kProjectorTiming}},
    {"projector1.ir.processing_time", {.since = firmware::kProjectorTiming}},
    {"projector2.*", {.since = firmware::kSecondProjector}},
    {"hdmi.mode{}.out4", {.needs = F::HdmiSwitch | F::Matrix | F::FourthOutput}},
    {"hdmi.mode{}.*", {.needs = F::HdmiSwitch | F::Matrix}},
    {"hdmi.audio", {.needs = F::HdmiSwitch | F::HdmiAudio}},
    {"hdmi.output1", {.needs = F::HdmiSwitch | F::Multiview}},
    {"hdmi.port2_resolution", {.needs = F::HdmiSwitch | F::SecondOutputPort}},
    {"hdmi.colour", {.needs = F::HdmiSwitch | F::SecondOutputPort}},
    {"hdmi.osd", {.needs = F::HdmiSwitch | F::SecondOutputPort}},
    {"hdmi.*", {.needs = F::HdmiSwitch}},
    {"serial.port{}.connected", {}},
    {"serial.port{}.*", {.fixedOnUnit = kMainUnit, .fixedElements = kMainUnitFixedPorts}},
};
} // namespace availability_rules
using availability_rules::kAvailabilityRules;

// Whether `name` matches `pattern` ("*" any run of characters).
constexpr bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (MatchesPattern(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    return !name.empty() && pattern.front() == name.front() &&
           MatchesPattern(pattern.substr(1), name.substr(1));
}

// The table with each field's availability from the first rule that matches it.
template <size_t N> constexpr std::array<Field, N> WithAvailability(std::array<Field, N> fields) {
    for (Field& field : fields) {
        for (const AvailabilityRule& rule : kAvailabilityRules) {
            if (MatchesPattern(rule.pattern, field.name)) {
                field.available = rule.available;
                break;
            }
        }
    }
    return fields;
}

// Every rule is for at least one field (a misspelt pattern would silently apply to none).
template <size_t N> constexpr bool EveryRuleMatches(const std::array<Field, N>& fields) {
    for (const AvailabilityRule& rule : kAvailabilityRules) {
        bool matched = false;
        for (const Field& field : fields)
            matched = matched || MatchesPattern(rule.pattern, field.name);
        if (!matched) return false;
    }
    return true;
}

// What keeps a console from having an element of a field, most basic first.
enum class Lack {
    Nothing,  // the console has it
    Model,    // its model does not have it: the page hides it
    Firmware, // its firmware is older: the page disables it
    Fixed,    // its unit keeps the value fixed: the page disables it
};
Lack WhatLacks(FieldRef ref, const ConsoleFacts& console);

// Why the console cannot take a value for the element, in a sentence's words ("needs firmware 2.0.3.4
// or later; the console has 2.0.1.0"); empty when it can.
std::string WhyUnavailable(FieldRef ref, const ConsoleFacts& console);

} // namespace zep::schema
