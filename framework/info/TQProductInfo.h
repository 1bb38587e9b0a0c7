#pragma once

#include <cstdint>
#include <string>

// Texts follow the framework's convention: at most maxLength characters plus the terminator.

// The product name cut to 127 characters, upper-case letters made lower-case, lower-case letters,
// digits and "-" kept, everything else "_".
void TQProductSlug(const char* productName, char* buffer, int32_t maxLength);

// Where the maker's applications are installed on this platform ("/Applications" on macOS).
extern const char* const kTQApplicationsFolder;

// "file://<root>/<vendor>/<product>/<product> Manual.pdf", percent-escaped. False, with the buffer
// unchanged, when the manual is missing or the address does not fit the buffer whole.
bool TQManualPathInFolder(const char* root, const char* vendor, const char* productName, char* buffer,
                          int32_t maxLength);
bool TQManualPath(const char* vendor, const char* productName, char* buffer, int32_t maxLength);

// A file path as the path part of a URL: bytes outside the URL's own characters become %XX (UTF-8
// bytes as they are); "%" itself stays.
std::string TQPercentEscapePath(const std::string& path);

// The vendor's pages; the product slug is appended to the base address.
extern const char* const kTQDownloadsBaseURL;
extern const char* const kTQProductListBaseURL;
bool TQVendorLink(const char* baseURL, const char* productName, char* buffer, int32_t maxLength);
