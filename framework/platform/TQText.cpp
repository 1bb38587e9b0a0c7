#include "framework/platform/TQPlatform.h"

#include <cstdarg>

int formatText(char* buffer, int32_t size, const char* format, ...) {
    if (format == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    int length;
    // With no buffer it only measures, since vsnprintf with null and 0 answers the full length.
    if (buffer == nullptr || size <= 0) {
        length = vsnprintf(nullptr, 0, format, args);
    } else {
        length = vsnprintf(buffer, static_cast<size_t>(size), format, args);
        buffer[size - 1] = '\0';
        // On an encoding error the text is emptied and the negative result passed on.
        if (length < 0) buffer[0] = '\0';
    }
    va_end(args);
    return length;
}

std::string versionText(const TQVersion& version) {
    // Three int32 values with signs and two dots take at most 35 characters; {1, 2, 30} gives
    // "1.2.30".
    char text[48];
    formatText(text, sizeof text, "%d.%d.%d", version.major, version.minor, version.bugfix);
    return text;
}
