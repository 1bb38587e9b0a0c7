#include "framework/low/Low.h"

// The framework reaching up into the product: what the check exists to refuse.
#include "product/high/High.h"

int low() {
    return 1;
}
