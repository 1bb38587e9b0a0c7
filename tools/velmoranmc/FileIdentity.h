#pragma once

#include <string>

namespace velmoranmc {

// True when both paths exist and name the same file (same device and inode), whatever links,
// "..", or different spellings lead there.
bool isSameFile(const std::string& a, const std::string& b);

bool isExistingFolder(const std::string& path);

} // namespace velmoranmc

namespace velmoranmc {

// True when both paths lead to the same place: the same file when both exist, else the same
// folder and name (so that two outputs that do not exist yet are still told apart).
bool refersToSameFile(const std::string& a, const std::string& b);

// A key that two paths share exactly when refersToSameFile holds for them: for comparing many
// paths against many without comparing every pair.
std::string fileIdentity(const std::string& path);

} // namespace velmoranmc
