#pragma once

// Checks run before property-list bytes reach libplist. libplist builds and frees its trees
// recursively and copies objects that a binary list references more than once, so deeply
// nested or self-multiplying input would exhaust the stack or the memory. These scanners
// measure nesting (and, for binary lists, the size of the expanded tree) without recursion.

#include <cstddef>
#include <cstdint>

constexpr unsigned kCFPlistMaxDepth = 256;

// Both also refuse text holding NUL characters, on which libplist's key reader aborts.
// Never under-counts: text that libplist would skip is skipped only where libplist skips it
// too, or where libplist stops with an error anyway.
bool cfXmlPlistWithinLimits(const char* text, size_t length, unsigned maxDepth);
// False also for a structurally broken file (bad trailer, offsets or references, cycles).
bool cfBinaryPlistWithinLimits(const uint8_t* bytes, size_t length, unsigned maxDepth, uint64_t maxNodes);
