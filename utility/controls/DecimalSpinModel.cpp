/*
 * The arithmetic and text handling of a decimal up-down control, with no widget. The setters only
 * store settings; UpdateRangeCount derives the integer range count from them. PositionFor maps a
 * value onto 0 … range count, while Step and StepPosition move the value and the position
 * separately under the same clamp or wrap rules. FormatValue writes a value through snprintf, and
 * IsSingleDoubleFormat checks a caller's format before it may reach snprintf.
 */
#include "utility/controls/DecimalSpinModel.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zep {
namespace {

// Used both as a relative tolerance and as its absolute floor in Step.
constexpr double kRelativeTolerance = 1e-9;

// printf of one double under a format checked by the caller (or built here).
std::string PrintDouble(const std::string& format, double value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    char small[64];
    // snprintf returns the full length even when it truncates, so 64 bytes serve the usual case
    // and a longer result, such as "%f" of 1e100, is printed a second time into a buffer of exact
    // size.
    const int length = std::snprintf(small, sizeof small, format.c_str(), value);
    if (length < 0) {
        return {};
    }
    if (static_cast<size_t>(length) < sizeof small) {
        return std::string(small, static_cast<size_t>(length));
    }
    // One more byte for snprintf's terminating null, cut off again by the resize below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
#pragma GCC diagnostic pop
    text.resize(static_cast<size_t>(length));
    return text;
}

// At most three digits, so a width or precision cannot ask for an absurd amount of text.
size_t SkipDigits(const std::string& format, size_t i, bool& ok) {
    const size_t start = i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
        ++i;
    }
    // ok is only ever ANDed, so a too-long width also fails the check when the precision is short.
    ok = ok && i - start <= 3;
    return i;
}

// True for a format with exactly one conversion of a double (%e %f %g %a in either case, with
// flags, width, precision and an optional 'l'); "%%" may appear anywhere.
bool IsSingleDoubleFormat(const std::string& format) {
    // snprintf stops at an embedded null while this check reads the whole string, so the two would
    // see different formats.
    if (format.find('\0') != std::string::npos) {
        return false;
    }
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        // The increment moves past the first '%'; a lone '%' at the end fails below because
        // nothing follows it.
        if (++i < format.size() && format[i] == '%') {
            continue;
        }
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) {
            ++i;
        }
        bool ok = true;
        i = SkipDigits(format, i, ok);
        if (i < format.size() && format[i] == '.') {
            i = SkipDigits(format, i + 1, ok);
        }
        if (i < format.size() && format[i] == 'l') {
            ++i;
        }
        // Any length modifier except 'l' and any other conversion fail: "%5.2f V" and "%.2f%%"
        // pass, "%d" fails.
        if (!ok || i >= format.size() || std::strchr("aAeEfFgG", format[i]) == nullptr) {
            return false;
        }
        ++conversions;
    }
    // A format with no conversion at all, such as "V", also fails.
    return conversions == 1;
}

// Removes trailing zeros of the fractional part and then a bare decimal point.
void TrimFraction(std::string& number, char decimalPoint) {
    // Without a decimal point the zeros are part of the integer, so "100" stays as it is.
    if (number.find(decimalPoint) == std::string::npos) {
        return;
    }
    // "2.500" becomes "2.5"; "3.000" becomes "3." and then "3".
    const size_t last = number.find_last_not_of('0');
    number.erase(last + 1);
    if (!number.empty() && number.back() == decimalPoint) {
        number.pop_back();
    }
}

} // namespace

DecimalSpinModel::DecimalSpinModel() {
    // The locale is read once here, so a later locale change does not reach this model.
    const lconv* conventions = std::localeconv();
    if (conventions != nullptr && conventions->decimal_point != nullptr &&
        conventions->decimal_point[0] != '\0') {
        decimalPoint_ = conventions->decimal_point[0];
    }
}

void DecimalSpinModel::SetRangeAndDelta(double minimum, double maximum, double delta) {
    minimum_ = minimum;
    maximum_ = maximum;
    delta_ = delta;
}

bool DecimalSpinModel::SetFormat(const std::string& format) {
    // An empty format is accepted and clears any set format.
    if (!format.empty() && !IsSingleDoubleFormat(format)) {
        return false;
    }
    format_ = format;
    return true;
}

bool DecimalSpinModel::UpdateRangeCount() {
    // A delta of 0 or NaN leaves the old range count.
    if (delta_ == 0.0 || std::isnan(delta_)) {
        return false;
    }
    const double span = std::fabs(maximum_ - minimum_);
    const double quotient = span / delta_;
    // The negated test also catches an infinite or NaN quotient; a large negative quotient gives
    // the negative limit.
    if (!(std::fabs(quotient) < kMaxRangeCount)) {
        rangeCount_ = quotient < 0 ? -kMaxRangeCount : kMaxRangeCount;
        return true;
    }
    // Truncate the exact quotient, not the rounded one: the stored 0.1 is a little more than a
    // tenth, so 1.5 / 0.1 is really just below 15 and gives 14 steps, as the control always had,
    // though the division rounds to 15.0.
    double count = std::trunc(quotient);
    // fma forms count × delta − span with one rounding, so the sign is exact: for 1.5 / 0.1 it is
    // positive at 15, and the count drops to 14.
    if (std::fma(count, delta_, -span) > 0) {
        count -= count > 0 ? 1 : -1;
    }
    rangeCount_ = static_cast<int>(count);
    return true;
}

std::optional<int> DecimalSpinModel::PositionFor(double value) const {
    // Equal limits would make the division below divide by zero.
    if (minimum_ == maximum_) {
        return std::nullopt;
    }
    // The negated test also sends NaN to position 0.
    if (!(value >= minimum_)) {
        return 0;
    }
    if (value > maximum_) {
        return rangeCount_;
    }
    // With range 0 … 1.5 and a count of 14, the value 0.75 gives 0.5 × 14 = position 7.
    return static_cast<int>(std::lround((value - minimum_) / (maximum_ - minimum_) * rangeCount_));
}

double DecimalSpinModel::Step(double current, int steps) const {
    // From 9.95 by one step of 0.1 with maximum 10, next is 10.05, beyond the limit by far more
    // than the tolerance, so it becomes 10, or the minimum with wrap.
    double next = current + steps * delta_;
    const double limit = steps < 0 ? minimum_ : maximum_;
    const double tolerance =
        std::max(std::fabs(std::max(next, limit)) * kRelativeTolerance, kRelativeTolerance);
    if (steps < 0 && minimum_ - next > tolerance) {
        next = wrap_ ? maximum_ : minimum_;
    } else if (steps > 0 && next - maximum_ > tolerance) {
        next = wrap_ ? minimum_ : maximum_;
    }
    return next;
}

int DecimalSpinModel::StepPosition(int position, int steps) const {
    // Summed in long long so a large step count cannot overflow int.
    const long long next = static_cast<long long>(position) + steps;
    if (next > rangeCount_) {
        return wrap_ ? 0 : rangeCount_;
    }
    if (next < 0) {
        return wrap_ ? rangeCount_ : 0;
    }
    return static_cast<int>(next);
}

std::string DecimalSpinModel::FormatValue(double value) const {
    if (!format_.empty()) {
        return PrintDouble(format_, value);
    }
    // The %g text decides the form: when the shortest form has an exponent, the decimal places
    // apply to an %e mantissa, so 1e-7 with 2 places prints "1.00e-07", trimmed to "1e-07".
    const std::string general = PrintDouble("%g", value);
    if (decimalPlaces_ < 0) {
        return general;
    }
    const bool exponentForm = general.find('e') != std::string::npos;
    const std::string places = "%." + std::to_string(decimalPlaces_);
    std::string text = PrintDouble(places + (exponentForm ? "e" : "f"), value);
    if (!trimZeros_) {
        return text;
    }
    // The exponent is split off first so that trimming touches only the mantissa.
    const size_t exponent = exponentForm ? text.find('e') : std::string::npos;
    std::string mantissa = text.substr(0, exponent);
    TrimFraction(mantissa, decimalPoint_);
    return exponent == std::string::npos ? mantissa : mantissa + text.substr(exponent);
}

double DecimalSpinModel::ParseValue(const std::string& text) {
    // strtod skips leading white space and ignores what follows the number: "12.5 V" gives 12.5.
    return std::strtod(text.c_str(), nullptr);
}

} // namespace zep
