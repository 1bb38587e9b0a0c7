/*
 * Declares low(), the framework-side function used by the layering fixtures.
 */
#pragma once

int low();
