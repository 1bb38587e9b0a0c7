#pragma once

#include <string>

// The editor toolkit's process-wide set-up. Main thread only.
namespace TQEditorHelpers {

// Initialises the toolkit once per process (later calls only answer true) and points its
// resources, fonts and the bitmap cache at `resourceFolder` (a bundle's Contents/Resources).
// The first non-empty folder wins.
bool initEditorToolkit(const std::string& resourceFolder);
bool editorToolkitReady();

// Makes every ".ttf" file of the folder known to the font system for this process only;
// answers how many were added. Errors are ignored.
int registerFontsIn(const std::string& folder);

// True when an X server can be reached (DISPLAY set and a connection opens).
bool displayAvailable();

} // namespace TQEditorHelpers
