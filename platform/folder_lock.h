// One interactive run per folder. A run's work file and report carry fixed
// names in the current folder, so a second run there would remove the
// first's work file under it. A run therefore holds the folder itself with
// an advisory lock before it first touches its work file: it creates no
// file in a folder that may be shared, holds across users, and ends with
// the process however that ends (after the work file is removed).
#pragma once
#include <string>

namespace glimmon {

// One step: holds the current folder until the process ends. Raises 70 (as
// for a file that another program holds locked) while another process
// holds it, and 75 when the folder cannot be opened for reading, so that
// it cannot be held at all.
void HoldCurrentFolder();

// The current folder as CurrentFolderText names it, in code page 437 for
// the screen ("?" for what it lacks and for control characters).
std::string CurrentFolderName();

}  // namespace glimmon
