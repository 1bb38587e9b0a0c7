/*
 * Bounded text helpers: choosing the first alternative of a name list that fits the room,
 * appending such a choice after existing text, and formatting numbers with fixed decimals. Each
 * writer terminates within maxLength + 1 bytes.
 */
#include "framework/effect/TQText.h"

#include <cmath>
#include <cstring>

namespace {

struct Alternative {
    const char* start;
    int32_t length;
};

// The first alternative of at most `room` characters, else the last one (its length uncut).
Alternative chooseAlternative(const char* list, char separator, int32_t room) {
    // Separator 0 makes the whole list a single alternative.
    if (separator == 0) return {list, static_cast<int32_t>(std::strlen(list))};
    const char* start = list;
    for (;;) {
        const char* end = std::strchr(start, separator);
        const int32_t length = static_cast<int32_t>(end ? end - start : std::strlen(start));
        // When nothing fits, the last alternative comes back at full length and the caller cuts
        // it; with "Master Bypass\nMstr Byp\nMByp", room 8 picks "Mstr Byp" and room 3 picks
        // "MByp", copied as "MBy".
        if (length <= room || end == nullptr) return {start, length};
        start = end + 1;
    }
}

} // namespace

int32_t TQAbbreviate(char* buffer, const char* list, char separator, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0) return 0;
    buffer[0] = 0;
    if (list == nullptr) return 0;
    const Alternative choice = chooseAlternative(list, separator, maxLength);
    const int32_t copied = choice.length < maxLength ? choice.length : maxLength;
    std::memcpy(buffer, choice.start, static_cast<size_t>(copied));
    buffer[copied] = 0;
    // The uncut length lets the caller tell that the copy was cut, when it exceeds maxLength.
    return choice.length;
}

int32_t TQAppendAbbreviated(char* buffer, const char* list, char separator, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0) return 0;
    // The scan stops at maxLength + 1 characters; a longer existing text is cut to maxLength and
    // nothing is appended.
    const int32_t used = static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(maxLength) + 1));
    if (used > maxLength) {
        buffer[maxLength] = 0;
        return 0;
    }
    // The appended choice gets only the room left after the existing text.
    return TQAbbreviate(buffer + used, list, separator, maxLength - used);
}

namespace {

void appendBounded(char* buffer, int32_t maxLength, const char* text) {
    int32_t length = static_cast<int32_t>(std::strlen(buffer));
    while (*text != 0 && length < maxLength)
        buffer[length++] = *text++;
    buffer[length] = 0;
}

} // namespace

void TQFormatNumber(char* buffer, int32_t maxLength, bool showPlus, int32_t decimals, double value) {
    if (buffer == nullptr || maxLength < 0) return;
    buffer[0] = 0;
    if (decimals > 7) decimals = 7;
    int64_t scale = 1;
    for (int32_t d = 0; d < decimals; ++d)
        scale *= 10;

    // Adding half a unit of the last decimal makes the truncations below round half away from
    // zero; e.g. 1.25 with one decimal gives magnitude 1.3 and shows "1.3", while -0.04 rounds to
    // zero and shows "0.0" without a sign.
    const double magnitude = std::fabs(value) + 0.5 / static_cast<double>(scale);
    // These starting values make NaN and out-of-range magnitudes fall into the "oo" branch below.
    int64_t integerPart = 2147483647;
    int64_t fraction = 0;
    // NaN and magnitudes past the 32-bit range overflow; they are shown as "oo".
    if (magnitude < 2147483647.0) {
        integerPart = static_cast<int64_t>(magnitude);
        fraction =
            static_cast<int64_t>((magnitude - static_cast<double>(integerPart)) * static_cast<double>(scale));
        // Keeps floating error from carrying the fraction to a full unit.
        if (fraction >= scale) fraction = scale - 1;
    }
    if (integerPart != 0 || fraction != 0) {
        if (value < 0.0 || std::isnan(value))
            appendBounded(buffer, maxLength, "-");
        else if (showPlus)
            appendBounded(buffer, maxLength, "+");
    }
    // Eight or more integer digits are not shown.
    if (integerPart > 9999999) {
        appendBounded(buffer, maxLength, "oo");
        return;
    }
    char digits[32];
    int32_t count = 0;
    int64_t rest = integerPart;
    // Digits come out least significant first and are reversed into text.
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    char text[32];
    for (int32_t i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = 0;
    appendBounded(buffer, maxLength, text);

    // The fraction is added only if there is room for at least the point; its digits may still be
    // cut.
    if (decimals > 0 && maxLength >= static_cast<int32_t>(std::strlen(buffer)) + 1) {
        char fractionText[16];
        fractionText[0] = '.';
        int64_t f = fraction;
        // Filled right to left with zero padding, so fraction 5 with three decimals gives ".005".
        for (int32_t i = decimals; i >= 1; --i) {
            fractionText[i] = static_cast<char>('0' + f % 10);
            f /= 10;
        }
        fractionText[decimals + 1] = 0;
        appendBounded(buffer, maxLength, fractionText);
    }
}
