#pragma once
// The arithmetic of the decimal spin control, without any widget: the integer range that stands for
// minimum … maximum in steps of delta, the step with clamping or wrapping, and the value's text.

#include <optional>
#include <string>

namespace zep {

class DecimalSpinModel {
public:
    // Largest integer range an up-down control accepts.
    static constexpr int kMaxRangeCount = 32767;

    // Takes the decimal point of the run-time locale, which also formats and reads the values.
    DecimalSpinModel();

    void SetRangeAndDelta(double minimum, double maximum, double delta);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Delta() const { return delta_; }

    // -1 = automatic (shortest general form).
    void SetDecimalPlaces(int places) { decimalPlaces_ = places; }
    int DecimalPlaces() const { return decimalPlaces_; }

    void SetTrimTrailingZeros(bool trim) { trimZeros_ = trim; }
    bool TrimTrailingZeros() const { return trimZeros_; }

    // A printf-style format with exactly one floating-point conversion ("%.2f V"); empty = use the
    // decimal places. Returns false and keeps the previous format for anything else, since a
    // conversion that does not take a double would read past the argument.
    bool SetFormat(const std::string& format);
    const std::string& Format() const { return format_; }

    void SetWrap(bool wrap) { wrap_ = wrap; }
    bool Wrap() const { return wrap_; }

    // The decimal point the zero trimming looks for.
    char DecimalPoint() const { return decimalPoint_; }

    // Range count ← |maximum − minimum| / delta, truncated, at most kMaxRangeCount. A delta of 0
    // leaves the range count as it was and returns false.
    bool UpdateRangeCount();
    int RangeCount() const { return rangeCount_; }

    // The integer position that stands for value: clamped to 0 … range count, nearest integer.
    // Nothing when minimum equals maximum (there is no position to compute).
    std::optional<int> PositionFor(double value) const;

    // The value after `steps` clicks from current (negative = down), clamped to the limits or, with
    // wrap, sent to the other limit. Remainders within a relative 1e-9 of a limit are not beyond it.
    double Step(double current, int steps) const;

    // How the integer position moves by itself on the same clicks: clamped to 0 … range count, or
    // with wrap, over the end to the other end.
    int StepPosition(int position, int steps) const;

    // The value's text: the format when one is set, else the decimal places with optional zero
    // trimming.
    std::string FormatValue(double value) const;

    // The number at the start of text in the run-time locale (0 when there is none).
    static double ParseValue(const std::string& text);

private:
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double delta_ = 1.0;
    int rangeCount_ = 100;
    int decimalPlaces_ = -1;
    bool trimZeros_ = true;
    bool wrap_ = false;
    std::string format_;
    char decimalPoint_ = '.';
};

} // namespace zep
