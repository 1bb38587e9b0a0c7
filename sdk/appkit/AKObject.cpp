/*
 * Atomic reference counting: the release that takes the count from one to zero deletes the object.
 */
#include "sdk/appkit/AKObject.h"

NSObject* NSObject::retain() {
    references_.fetch_add(1);
    return this;
}

void NSObject::release() {
    if (references_.fetch_sub(1) == 1) delete this;
}
