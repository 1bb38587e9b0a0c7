/*
 * Builds the texts that point at a product's material: a slug made from the product name, a
 * percent-escaped file address for its installed PDF manual, and vendor links made of a base
 * address plus that slug. TQManualPath looks for the manual under the platform's applications
 * folder. TQManualPathInFolder checks that the file opens, escapes the path and copies the address
 * only when it fits whole. Folder paths are bounded by kMaxPath and slugs by kMaxSlug, and results
 * reach the caller's buffer through TQAbbreviate.
 */
#include "framework/info/TQProductInfo.h"

#include <cstdio>
#include <cstring>

#include "framework/base/TQAsciiCase.h"
#include "framework/effect/TQText.h"

#if defined(__APPLE__)
const char* const kTQApplicationsFolder = "/Applications";
#else
// Add-on application packages live below /opt on Linux.
const char* const kTQApplicationsFolder = "/opt";
#endif

// Both base addresses end with "/", so the slug that TQVendorLink appends forms the last path
// segment.
const char* const kTQDownloadsBaseURL = "https://www.corvane.com/downloads/";
const char* const kTQProductListBaseURL = "https://www.corvane.com/plugins/";

namespace {

constexpr int32_t kMaxPath = 1023;
constexpr int32_t kMaxSlug = 127;

// Appends, keeping the whole text within kMaxPath characters.
void appendCut(std::string& text, const char* piece) {
    if (piece == nullptr) return;
    // room drops to 0 once the text reaches kMaxPath; for example, a 1020-character text takes
    // only "abc" of "abcdef".
    const size_t room = text.size() < kMaxPath ? kMaxPath - text.size() : 0;
    text.append(piece, strnlen(piece, room));
}

bool isURLCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // "%" counts as allowed, so an existing escape such as "%20" passes unchanged; the null byte
    // is excluded because strchr would match the terminator.
    return c != 0 && std::strchr("-._~!$&'()*+,;=:@/%", c) != nullptr;
}

} // namespace

void TQProductSlug(const char* productName, char* buffer, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0) return;
    char slug[kMaxSlug + 1] = {};
    // A null name gives an empty slug.
    const char* name = productName != nullptr ? productName : "";
    int32_t length = 0;
    // Each character goes through TQAsciiLower; results in a-z, 0-9 or "-" are kept and any other
    // becomes "_", so the space in "eq 2" gives "eq_2".
    for (; length < kMaxSlug && name[length] != 0; ++length) {
        const char c = name[length];
        const char lower = TQAsciiLower(c);
        slug[length] =
            (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '-' ? lower : '_';
    }
    slug[length] = 0;
    TQAbbreviate(buffer, slug, 0, maxLength);
}

std::string TQPercentEscapePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isURLCharacter(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // Each escaped byte becomes "%" and two upper-case hex digits, high nibble first: a
            // space gives "%20".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

bool TQManualPathInFolder(const char* root, const char* vendor, const char* productName, char* buffer,
                          int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0 || root == nullptr || vendor == nullptr || productName == nullptr)
        return false;
    std::string folder;
    appendCut(folder, root);
    appendCut(folder, "/");
    appendCut(folder, vendor);
    appendCut(folder, "/");
    appendCut(folder, productName);
    appendCut(folder, "/");
    // The file name is not passed through appendCut, so only the folder part is cut at kMaxPath.
    std::string fileName = productName;
    fileName += " Manual.pdf";
    const std::string path = folder + fileName;
    // Opening the file serves as the existence test, and the handle is closed at once.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    const std::string address = "file://" + TQPercentEscapePath(path);
    // A cut address would name another file.
    if (address.size() > static_cast<size_t>(maxLength) || address.size() > static_cast<size_t>(kMaxPath))
        return false;
    TQAbbreviate(buffer, address.c_str(), 0, maxLength);
    return true;
}

bool TQManualPath(const char* vendor, const char* productName, char* buffer, int32_t maxLength) {
    return TQManualPathInFolder(kTQApplicationsFolder, vendor, productName, buffer, maxLength);
}

bool TQVendorLink(const char* baseURL, const char* productName, char* buffer, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0 || baseURL == nullptr) return false;
    char slug[kMaxSlug + 1];
    // Bounded by kMaxSlug, so the slug fits the local buffer with its terminator.
    TQProductSlug(productName, slug, kMaxSlug);
    TQAbbreviate(buffer, baseURL, 0, maxLength);
    TQAppendAbbreviated(buffer, slug, 0, maxLength);
    // Answers true whenever the buffer and base are present; nothing checks that the whole link
    // fit.
    return true;
}
