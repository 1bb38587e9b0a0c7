/*
 * Lays out the URL object as the common header plus a path and directory flag; cfURLCreateWithPath
 * is its shared constructor.
 */
#pragma once

#include "sdk/corefoundation/CFURL.h"
#include "sdk/corefoundation/internal/CFObject.h"

#include <string>

struct __CFURL : CFObject {
    __CFURL(std::string p, bool directory)
        : CFObject(kCFTypeIDURL, false), path(std::move(p)), isDirectory(directory) {}
    std::string path; // without trailing "/" (except the root)
    bool isDirectory;
};

CFURLRef cfURLCreateWithPath(const std::string& path, bool isDirectory);
