/*
 * Turns the text a user gives for --set into a parameter position and a host value.
 * resolveParameter tries an index, then an exact identifier, then a folded identifier or name, and
 * refuses meters. resolveValue takes an "au:" number as the host's own value and matches a
 * switch's texts to a step. For a continuous control it matches the end texts first, then reads a
 * number with readNumberText, tries the unit's own parse checked against its display, and falls
 * back to bisecting the display. Each failure sets a kExitUsage error whose text, built by
 * describeRange and describeValueTexts, lists what the parameter takes.
 */
#include "tools/velmoranmc/ParameterModel.h"

#include "framework/base/TQAsciiCase.h"
#include "tools/velmoranmc/CommandLine.h"
#include "tools/velmoranmc/TextFolding.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace velmoranmc {
namespace {

// Key for loose matching: drops spaces, tabs, newlines and carriage returns and lowercases ASCII,
// so "5 ms", "5MS" and "5ms" all give "5ms".
std::string normalised(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        out.push_back(TQAsciiLower(c));
    }
    return out;
}

std::string trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

// A display text read as a number and a unit: "-14.0 dB", "100 %", "-oo dB", "90".
struct NumberText {
    bool ok = false;
    double value = 0;
    int decimals = 0;
    std::string unit;
};

// Trace "-14.0 dB": the sign gives negative, the digits give 14, the separator branch adds .0 with
// decimals 1, and the unit is "dB". "4:1" reads as 4 with unit ":1".
NumberText readNumberText(const std::string& raw) {
    NumberText out;
    const std::string text = trimmed(raw);
    double plain = 0;
    // A text with an exponent goes whole to parseDecimal and then has no unit or decimals; if
    // parseDecimal fails, the text falls through to the digit reader below.
    if (text.find_first_of("eE") != std::string::npos && parseDecimal(text, plain)) { // "1e3"
        out.ok = true;
        out.value = plain;
        return out;
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // "oo" or "inf" after an optional sign gives an infinite value; the unit is whatever follows
    // those two or three letters.
    if (text.compare(i, 2, "oo") == 0 || text.compare(i, 3, "inf") == 0) {
        out.ok = true;
        out.value =
            negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        out.unit = trimmed(text.substr(i + (text[i] == 'o' ? 2 : 3)));
        return out;
    }
    double value = 0;
    int digits = 0;
    // At most 15 whole digits and 9 decimals are taken; a digit still left after either limit
    // makes the text unreadable at the check below instead of being cut short.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 15) {
        value = value * 10 + (text[i++] - '0');
        ++digits;
    }
    // A point or a comma both separate decimals; their digits count toward `digits`, so ".5" reads
    // as 0.5.
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        double scale = 0.1;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && out.decimals < 9) {
            value += (text[i++] - '0') * scale;
            scale *= 0.1;
            ++out.decimals;
            ++digits;
        }
    }
    if (digits == 0 || (i < text.size() && text[i] >= '0' && text[i] <= '9')) return out;
    out.ok = true;
    out.value = negative ? -value : value;
    out.unit = trimmed(text.substr(i));
    return out;
}

// Equal when the difference is under half a unit of the last shown decimal, with a tiny slack for
// rounding: at 1 decimal the limit is 0.05. An infinity matches only the same infinity.
bool sameAtPrecision(double a, double b, int decimals) {
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(a - b) < 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
}

double roundTo(double value, int decimals) {
    if (std::isinf(value)) return value;
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Host values of a continuous control whose display text reads `target` (at the display's
// precision), found by bisection on the displayed number, which grows with the value.
std::optional<float> searchDisplayed(const ValueTexts& texts, double target, int decimals) {
    // The number a host value displays, rounded to the target's precision; NaN when the display is
    // not a number, so every comparison below fails for it.
    auto shown = [&](float v) {
        const NumberText number = readNumberText(texts.display(v));
        return number.ok ? roundTo(number.value, decimals) : std::numeric_limits<double>::quiet_NaN();
    };
    const double low = shown(0.0f), high = shown(1.0f);
    // No search when either end's display is unreadable or the target lies outside the displayed
    // range.
    if (std::isnan(low) || std::isnan(high) || target < low - 1e-9 || target > high + 1e-9)
        return std::nullopt;
    // First value showing at least the target, and first showing more than it.
    auto firstAbove = [&](bool strictly) {
        // Bisection on [0, 1]: 0 when 0 already passes, 2 as a sentinel when even 1 does not, else
        // the lowest passing value after 40 halvings or once the float midpoint can no longer
        // split the interval.
        float lo = 0.0f, hi = 1.0f;
        auto passes = [&](float v) {
            const double s = shown(v);
            return strictly ? s > target + 1e-9 : s >= target - 1e-9;
        };
        if (passes(0.0f)) return 0.0f;
        if (!passes(1.0f)) return 2.0f; // none
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            if (mid <= lo || mid >= hi) break;
            (passes(mid) ? hi : lo) = mid;
        }
        return hi;
    };
    const float first = firstAbove(false);
    // first displays at least the target; if it displays more, the target falls in a gap between
    // two displayed values.
    if (first > 1.0f || !sameAtPrecision(shown(first), target, decimals)) return std::nullopt;
    const float beyond = firstAbove(true);
    // The middle of the host values that display the target: if 0.60 up to 0.61 shows "-6.0 dB",
    // the result is about 0.605. At the ends, 0 or 1 itself is returned.
    if (first == 0.0f) return 0.0f;
    if (beyond > 1.0f) return 1.0f;
    return 0.5f * (first + beyond);
}

// "au:0.5", "AU:2": the Audio Unit host's own number.
bool readHostNumber(const std::string& text, std::optional<double>& out) {
    if (text.size() < 3 || normalised(text.substr(0, 3)) != "au:") return false;
    double value = 0;
    // True whenever the prefix is there, even if the rest is not a number; out then stays empty
    // and resolveHostNumber reports the text as not a host value.
    if (parseDecimal(trimmed(text.substr(3)), value)) out = value;
    return true;
}

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The lowest display text with a finite number, for ranges whose bottom reads "-oo".
std::string lowestFiniteText(const ValueTexts& texts) {
    auto finite = [&](float v) {
        const NumberText number = readNumberText(texts.display(v));
        return number.ok && std::isfinite(number.value);
    };
    // With a finite bottom, or no finite top to search toward, the bottom's own text is returned.
    if (finite(0.0f) || !finite(1.0f)) return texts.display(0.0f);
    float lo = 0.0f, hi = 1.0f;
    // Bisects for where the display turns finite; hi always displays a finite number, so its text
    // is the answer.
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        (finite(mid) ? hi : lo) = mid;
    }
    return texts.display(hi);
}

bool resolveHostNumber(const ParameterDescription& parameter, const std::string& text,
                       const std::optional<double>& number, float& hostValue, ToolError& error) {
    const std::string label = parameterLabel(parameter);
    // A switch takes a whole step index from 0 to steps - 1, a continuous control its host range:
    // with 4 steps "au:3" passes, "au:1.5" and "au:4" fail, as does an empty number.
    const bool stepped = parameter.steps >= 2;
    const double low = stepped ? 0.0 : static_cast<double>(parameter.minValue);
    const double high = stepped ? parameter.steps - 1.0 : static_cast<double>(parameter.maxValue);
    if (number && *number >= low && *number <= high && (!stepped || *number == std::floor(*number))) {
        hostValue = static_cast<float>(*number);
        return true;
    }
    return error.set(kExitUsage,
                     "'" + text + "' is not a host value of " + label + ": au: takes " +
                         (stepped ? "a step from 0 to " + std::to_string(parameter.steps - 1)
                                  : "a number from " + formatNumber(low) + " to " + formatNumber(high)));
}

bool resolveStep(const ParameterDescription& parameter, const std::string& text, float& hostValue,
                 ToolError& error) {
    // First pass: a value text equal to the input after normalising; its index is the step.
    const std::string wanted = normalised(text);
    for (size_t k = 0; k < parameter.valueTexts.size(); ++k)
        if (normalised(parameter.valueTexts[k]) == wanted) {
            hostValue = static_cast<float>(k);
            return true;
        }
    // "5" and "5ms" for "5 ms", "4" for "4:1": the number a text shows, with its unit or without.
    const NumberText user = readNumberText(text);
    std::optional<size_t> match;
    bool ambiguous = false;
    // Second pass: numbers equal within a relative 1e-9, units compared only when the user gave
    // one. Texts "4:1" and "4 dB" both match "4", which is then ambiguous.
    if (user.ok && std::isfinite(user.value))
        for (size_t k = 0; k < parameter.valueTexts.size(); ++k) {
            const NumberText shown = readNumberText(parameter.valueTexts[k]);
            if (!shown.ok || !std::isfinite(shown.value)) continue;
            const bool unitFits = user.unit.empty() || normalised(user.unit) == normalised(shown.unit);
            if (!unitFits || std::fabs(user.value - shown.value) > 1e-9 * (1.0 + std::fabs(shown.value)))
                continue;
            // match keeps the last hit, but is used only when there was exactly one.
            ambiguous = ambiguous || match.has_value();
            match = k;
        }
    const std::string label = parameterLabel(parameter);
    if (match && !ambiguous) {
        hostValue = static_cast<float>(*match);
        return true;
    }
    if (ambiguous)
        return error.set(kExitUsage, "'" + text + "' fits more than one value of " + label + " (" +
                                         describeValueTexts(parameter.valueTexts) + "); give the whole text");
    return error.set(kExitUsage, "'" + text + "' is not a value of " + label + "; it takes " +
                                     describeValueTexts(parameter.valueTexts) + " (or au:0 to au:" +
                                     std::to_string(parameter.steps - 1) + ", the step)");
}

} // namespace

// When the bottom reads "-oo dB", the range starts at the lowest finite text and the infinite end
// follows ", or".
std::string describeRange(const ValueTexts& texts) {
    const std::string atMin = texts.display(0.0f), atMax = texts.display(1.0f);
    const std::string lowest = lowestFiniteText(texts);
    return lowest + " to " + atMax + (lowest != atMin ? ", or " + atMin : std::string());
}

std::string parameterLabel(const ParameterDescription& parameter) {
    if (parameter.identifier.empty()) return parameter.name;
    return parameter.name + " (" + parameter.identifier + ")";
}

std::string describeValueTexts(const std::vector<std::string>& texts) {
    // Only plain digit strings of 1 to 9 characters count, so no sign, point or unit, and the
    // value fits a long.
    auto integerOf = [](const std::string& text, long& out) {
        if (text.empty() || text.size() > 9) return false;
        long value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        out = value;
        return true;
    };
    std::string out;
    // Example: "1","2","3","5","6" gives "1 to 3, 5, 6": a run of consecutive whole numbers is
    // shortened only from three texts on.
    for (size_t i = 0; i < texts.size();) {
        size_t end = i + 1;
        long first = 0, next = 0;
        if (integerOf(texts[i], first))
            while (end < texts.size() && integerOf(texts[end], next) &&
                   next == first + static_cast<long>(end - i))
                ++end;
        if (!out.empty()) out += ", ";
        if (end - i >= 3) {
            out += texts[i] + " to " + texts[end - 1];
        } else {
            end = i + 1;
            out += texts[i];
        }
        i = end;
    }
    return out;
}

bool resolveParameter(const std::vector<ParameterDescription>& parameters, const std::string& raw,
                      size_t& position, ToolError& error) {
    const std::string text = trimmed(raw);
    if (text.empty()) return error.set(kExitUsage, "--set needs a parameter before '='");
    // Meters are found but refused, so a meter gets its own message instead of "unknown".
    auto found = [&](size_t i) {
        if (parameters[i].meter)
            return error.set(kExitUsage, "'" + text + "' is " + parameters[i].name +
                                             ", a read-only meter; it cannot be set");
        position = i;
        return true;
    };
    // Up to 9 digits is matched against the id fields, not positions in the vector; the message
    // counts only writable parameters.
    bool allDigits = text.size() <= 9;
    for (char c : text)
        allDigits = allDigits && c >= '0' && c <= '9';
    if (allDigits) {
        const unsigned long id = std::stoul(text);
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].id == id) return found(i);
        size_t writable = 0;
        for (const ParameterDescription& parameter : parameters)
            writable += parameter.meter ? 0 : 1;
        return error.set(kExitUsage, "no parameter has the index " + text + "; indices run from 0 to " +
                                         std::to_string(writable == 0 ? 0 : writable - 1));
    }
    // The exact identifier comparison is case-sensitive and comes before the folded one on
    // identifier or name.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!parameters[i].identifier.empty() && parameters[i].identifier == text) return found(i);
    const std::string wanted = foldedName(text);
    std::optional<size_t> match;
    int matches = 0;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const bool same =
            (!parameters[i].identifier.empty() && foldedName(parameters[i].identifier) == wanted) ||
            foldedName(parameters[i].name) == wanted;
        if (same && (!match || *match != i)) {
            match = i;
            ++matches;
        }
    }
    if (matches == 1) return found(*match);
    if (matches > 1)
        return error.set(kExitUsage, "'" + text + "' names more than one parameter; use its index");
    return error.set(kExitUsage, "unknown parameter '" + text + "'; 'velmoranmc params' lists them");
}

bool resolveValue(const ParameterDescription& parameter, const std::string& raw, const ValueTexts& texts,
                  float& hostValue, ToolError& error) {
    const std::string text = trimmed(raw);
    const std::string label = parameterLabel(parameter);
    if (text.empty()) return error.set(kExitUsage, "no value given for " + label);
    std::optional<double> hostNumber;
    // Checked before anything else, so any text starting with "au:" is taken as the host's number.
    if (readHostNumber(text, hostNumber))
        return resolveHostNumber(parameter, text, hostNumber, hostValue, error);
    if (parameter.steps >= 2) return resolveStep(parameter, text, hostValue, error);

    // Continuous: the texts the control shows at its ends, then a number in the unit it shows.
    const std::string atMin = texts.display(0.0f), atMax = texts.display(1.0f);
    const NumberText user = readNumberText(text);
    const NumberText shownMid = readNumberText(texts.display(0.5f));
    // End texts match ignoring spacing and case; an infinite end also matches by number, so "-inf"
    // picks 0 when the bottom reads "-oo dB".
    for (float end : {0.0f, 1.0f}) {
        const std::string shown = end == 0.0f ? atMin : atMax;
        const NumberText shownEnd = readNumberText(shown);
        if (normalised(text) == normalised(shown) ||
            (shownEnd.ok && std::isinf(shownEnd.value) && user.ok && user.value == shownEnd.value &&
             (user.unit.empty() || normalised(user.unit) == normalised(shownEnd.unit)))) {
            hostValue = end;
            return true;
        }
    }
    const std::string range = describeRange(texts);
    // Unit and precision come from the display at host value 0.5. Example: "-6 dB" against "-12.0
    // dB" there gives decimals 1 and target -6.0.
    if (user.ok && shownMid.ok) {
        if (!user.unit.empty() && normalised(user.unit) != normalised(shownMid.unit))
            return error.set(kExitUsage,
                             "'" + text + "' does not fit " + label + ", which is set in " +
                                 (shownMid.unit.empty() ? std::string("plain numbers") : shownMid.unit) +
                                 " from " + range);
        const double target = roundTo(user.value, shownMid.decimals);
        // The unit's own parse counts only when it lands in [0, 1] and its display reads the
        // target at that precision; otherwise bisection decides.
        if (texts.parse) {
            const std::optional<float> parsed = texts.parse(text);
            if (parsed && *parsed >= 0.0f && *parsed <= 1.0f) {
                const NumberText check = readNumberText(texts.display(*parsed));
                if (check.ok && sameAtPrecision(check.value, target, shownMid.decimals)) {
                    hostValue = *parsed;
                    return true;
                }
            }
        }
        if (const std::optional<float> found = searchDisplayed(texts, target, shownMid.decimals)) {
            hostValue = *found;
            return true;
        }
    }
    // "out of range" when the text read as a number, "not a value" when it did not.
    return error.set(kExitUsage, "'" + text + (user.ok ? "' is out of range for " : "' is not a value of ") +
                                     label + ": it takes " + range +
                                     " (or au:" + formatNumber(parameter.minValue) +
                                     " to au:" + formatNumber(parameter.maxValue) + ", the host's number)");
}

} // namespace velmoranmc
