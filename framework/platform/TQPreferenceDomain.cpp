/*
 * Builds a domain from the fixed vendor prefix: scope 0 ignores the short name, scopes 1 and 2
 * need one, and scope 2 repeats it ("Rev" gives "<prefix>.Rev.Rev").
 */
#include "framework/platform/TQPlatform.h"

namespace {
const char* const kVendorPrefix = "com.corvane.plugins";
}

std::string preferenceDomainForShortName(const char* shortName, int32_t scope) {
    std::string prefix = kVendorPrefix;
    if (scope == kTQPreferenceScopeCommon) return prefix + ".Common";
    if (shortName == nullptr || shortName[0] == '\0') return {};
    if (scope == kTQPreferenceScopeProduct) return prefix + "." + shortName;
    if (scope == kTQPreferenceScopeEditor) return prefix + "." + shortName + "." + shortName;
    return {};
}
