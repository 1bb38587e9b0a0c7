/*
 * Defines high() as low() plus one, product code calling downward.
 */
#include "product/high/High.h"

#include "framework/low/Low.h"

int high() {
    return low() + 1;
}
