/*
 * Declares high(), the product-side function used by the layering fixtures.
 */
#pragma once

int high();
