/*
 * A dispatcher that presents an ordered list of owned modules as one module. Broadcast calls such
 * as prepare and parameterChanged reach every module in list order. Per-parameter queries go to
 * the first module whose ownsParameter accepts the index (findOwner), and each has a fixed answer
 * when no module does. Saving and loading state pass one byte position through the modules in list
 * order, so a chunk only loads back correctly into the same modules in the same order.
 */
#include "framework/effect/TQModule.h"

void TQModuleDispatcher::prepare() {
    for (auto& module : modules_)
        module->prepare();
}

void TQModuleDispatcher::parameterChanged(int32_t index, bool fromHost, float value) {
    for (auto& module : modules_)
        module->parameterChanged(index, fromHost, value);
}

int32_t TQModuleDispatcher::getNumParameters() {
    int32_t total = 0;
    for (auto& module : modules_)
        total += module->getNumParameters();
    return total;
}

bool TQModuleDispatcher::ownsParameter(int32_t index) {
    if (findOwner(index) != nullptr) return true;
    // Widened to 64 bits so that first plus the count cannot overflow; e.g. with first 10 and
    // modules totalling 5 parameters, indices 10 to 14 count as owned even when no module claims
    // them.
    const int64_t first = firstParameterIndex_;
    return index >= first && index < first + getNumParameters();
}

TQModule* TQModuleDispatcher::findOwner(int32_t index) {
    for (auto& module : modules_)
        if (module->ownsParameter(index)) return module.get();
    return nullptr;
}

int32_t TQModuleDispatcher::saveState(uint8_t* buffer, int32_t position, int32_t size) {
    // Each module starts where the previous one stopped; the result is the end of the last
    // module's data.
    for (auto& module : modules_)
        position = module->saveState(buffer, position, size);
    return position;
}

int32_t TQModuleDispatcher::loadState(const uint8_t* data, int32_t position, int32_t size) {
    for (auto& module : modules_)
        position = module->loadState(data, position, size);
    return position;
}

void TQModuleDispatcher::handleNotification(int32_t code, int32_t index) {
    // Codes 2 to 4 concern one parameter and reach only the modules owning index; every other code
    // reaches all modules.
    const bool aboutParameter = code >= 2 && code <= 4;
    for (auto& module : modules_)
        if (!aboutParameter || module->ownsParameter(index)) module->handleNotification(code, index);
}

float TQModuleDispatcher::getParameterDefault(int32_t index) {
    TQModule* owner = findOwner(index);
    // No owner gives the fixed answers: default 0, flags 0, one step, a parsed value of -1 and no
    // display text.
    return owner ? owner->getParameterDefault(index) : 0.0f;
}

uint32_t TQModuleDispatcher::getParameterFlags(int32_t index) {
    TQModule* owner = findOwner(index);
    return owner ? owner->getParameterFlags(index) : 0;
}

int32_t TQModuleDispatcher::getParameterSteps(int32_t index) {
    TQModule* owner = findOwner(index);
    return owner ? owner->getParameterSteps(index) : 1;
}

float TQModuleDispatcher::parseParameterText(int32_t index, const char* text) {
    TQModule* owner = findOwner(index);
    return owner ? owner->parseParameterText(index, text) : -1.0f;
}

void TQModuleDispatcher::getParameterName(int32_t index, char* buffer, int32_t size) {
    // Cleared first so that an index no module owns yields empty text.
    if (buffer == nullptr || size < 0) return;
    buffer[0] = 0;
    for (auto& module : modules_)
        if (module->ownsParameter(index)) module->getParameterName(index, buffer, size);
}

bool TQModuleDispatcher::getParameterDisplayForValue(int32_t index, char* buffer, int32_t size, float value) {
    TQModule* owner = findOwner(index);
    return owner ? owner->getParameterDisplayForValue(index, buffer, size, value) : false;
}

void TQModuleDispatcher::getParameterUnit(int32_t index, char* buffer, int32_t size) {
    if (buffer == nullptr || size < 0) return;
    buffer[0] = 0;
    for (auto& module : modules_)
        if (module->ownsParameter(index)) module->getParameterUnit(index, buffer, size);
}

void TQModuleDispatcher::addModule(TQModule* module) {
    // The vector's unique_ptr takes ownership and deletes the module with the dispatcher.
    if (module != nullptr) modules_.emplace_back(module);
}
