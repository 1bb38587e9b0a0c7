/*
 * Acts as a host interface that forwards each call to an inner host interface when one was given,
 * and otherwise answers on its own. Without an inner host, edit, touch, automation and
 * notification calls go back into the effect. Link requests ask the effect for a link and open it,
 * the host name comes from the process and the version from an environment variable, and the
 * remaining queries answer 0 or false. ParameterChanged then does nothing, and StateChanged
 * ignores its arguments in every case.
 */
#include "framework/effect/TQDefaultHostInterface.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQText.h"
#include "framework/platform/TQPlatform.h"

TQDefaultHostInterface::TQDefaultHostInterface(TQEffectInterface* effect, TQHostInterface* inner)
    : effect_(effect), inner_(inner) {}

int32_t TQDefaultHostInterface::GetPlugInFormat() {
    return inner_ ? inner_->GetPlugInFormat() : 0;
}

int32_t TQDefaultHostInterface::GetHostCapabilities() {
    return inner_ ? inner_->GetHostCapabilities() : 0;
}

bool TQDefaultHostInterface::GetHostName(char* buffer, int32_t length) {
    if (inner_) return inner_->GetHostName(buffer, length);
    // A negative length is refused and a null buffer fails before anything is copied.
    if (buffer == nullptr || length < 0) return false;
    // Linux hosts carry no application bundle; the process name stands for it.
    const char* name = program_invocation_short_name;
    TQAbbreviate(buffer, name != nullptr ? name : "", 0, length);
    return true;
}

const char* TQDefaultHostInterface::hostVersionText() {
    const char* text = std::getenv("VMC_HOST_VERSION");
    return text != nullptr ? text : "";
}

void TQDefaultHostInterface::parseVersionText(const char* text, int32_t* major, int32_t* minor,
                                              int32_t* fix) {
    int32_t parts[3] = {0, 0, 0};
    if (text != nullptr) {
        char bounded[64];
        // Parsing works on a copy of at most 63 characters.
        TQAbbreviate(bounded, text, 0, 63);
        const char* p = bounded;
        for (int32_t part = 0; part < 3; ++part) {
            int32_t value = 0;
            while (std::isdigit(static_cast<unsigned char>(*p)) != 0) {
                // Digits past the ninth of a part are consumed but ignored, which keeps the value
                // below the int32 limit: 1234567890 reads as 123456789.
                if (value < 100000000) value = value * 10 + (*p - '0');
                ++p;
            }
            parts[part] = value;
            // Anything after a part's digits up to the next dot is skipped: 10.4b.7 gives 10, 4,
            // 7, 12abc gives 12, 0, 0, and an empty text gives 0, 0, 0.
            p = std::strchr(p, '.');
            if (p == nullptr) break;
            ++p;
        }
    }
    if (major) *major = parts[0];
    if (minor) *minor = parts[1];
    if (fix) *fix = parts[2];
}

void TQDefaultHostInterface::GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) {
    if (inner_) return inner_->GetHostVersion(major, minor, fix);
    parseVersionText(hostVersionText(), major, minor, fix);
}

void TQDefaultHostInterface::NotifyDsp(int32_t code, int32_t index, int32_t a, int32_t b, int32_t c) {
    if (inner_) return inner_->NotifyDsp(code, index, a, b, c);
    // Only code and index reach the effect; the three extra values are dropped.
    if (effect_) effect_->handleNotification(code, index);
}

void TQDefaultHostInterface::AutomateParameter(int32_t index, float normalisedValue) {
    if (inner_) return inner_->AutomateParameter(index, normalisedValue);
    // The change is applied to the effect as one coming from the host.
    if (effect_) effect_->setParameter(index, normalisedValue, true);
}

void TQDefaultHostInterface::BeginEdit(int32_t index) {
    if (inner_) return inner_->BeginEdit(index);
    if (effect_) effect_->beginEdit(index);
}

void TQDefaultHostInterface::EndEdit(int32_t index) {
    if (inner_) return inner_->EndEdit(index);
    if (effect_) effect_->endEdit(index);
}

void TQDefaultHostInterface::BeginTouch(int32_t index) {
    if (inner_) return inner_->BeginTouch(index);
    if (effect_) effect_->notifyHost3(index);
}

void TQDefaultHostInterface::EndTouch(int32_t index) {
    if (inner_) return inner_->EndTouch(index);
    if (effect_) effect_->notifyHost4(index);
}

// Without an inner host the change goes nowhere.
void TQDefaultHostInterface::ParameterChanged(int32_t index) {
    if (inner_) inner_->ParameterChanged(index);
}

bool TQDefaultHostInterface::ResizeEditor(int32_t width, int32_t height) {
    return inner_ ? inner_->ResizeEditor(width, height) : false;
}

bool TQDefaultHostInterface::ContextClick(double x, double y, int32_t buttons) {
    return inner_ ? inner_->ContextClick(x, y, buttons) : false;
}

int32_t TQDefaultHostInterface::GetHostWindowKind() {
    return inner_ ? inner_->GetHostWindowKind() : 0;
}

bool TQDefaultHostInterface::openEffectLink(LinkQuery query) {
    if (effect_ == nullptr) return false;
    char link[1024];
    // The query is given one byte less than the buffer holds. A false answer or an empty link
    // opens nothing; otherwise the result of openURL is returned.
    if (!(effect_->*query)(link, 1023) || link[0] == 0) return false;
    return openURL(link);
}

bool TQDefaultHostInterface::OpenManual() {
    if (inner_) return inner_->OpenManual();
    return openEffectLink(&TQEffectInterface::getManualPath);
}

bool TQDefaultHostInterface::OpenSupportPage() {
    if (inner_) return inner_->OpenSupportPage();
    return openEffectLink(&TQEffectInterface::getProductPageURL);
}

bool TQDefaultHostInterface::OpenDownloadsPage() {
    if (inner_) return inner_->OpenDownloadsPage();
    return openEffectLink(&TQEffectInterface::getDownloadsURL);
}

bool TQDefaultHostInterface::OpenVendorPage() {
    if (inner_) return inner_->OpenVendorPage();
    return openEffectLink(&TQEffectInterface::getProductPageURL);
}

bool TQDefaultHostInterface::OpenProductPage() {
    if (inner_) return inner_->OpenProductPage();
    return openEffectLink(&TQEffectInterface::getProductPageURL);
}

// Ignored even when an inner host is set.
void TQDefaultHostInterface::StateChanged(int32_t, int32_t) {}
