/*
 * Saves a variable's old value when constructed, then sets or unsets it, and restores the saved
 * state when destroyed.
 */
#include "common/ScopedVariable.h"

#include <stdlib.h>

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    // Only a present value is saved, so a variable that was unset ends up unset again, not set to
    // empty.
    if (const char* old = ::getenv(name)) saved_ = old;
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
    if (saved_)
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}
