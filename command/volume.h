// The volume lines of a listing: label and serial number of the file
// system that holds a drive's root, and its free space.
#pragma once
#include <cstdint>
#include <string>

namespace glimmon::command {

struct Volume {
  std::string label;  // as the file system stores it (or a mapped folder); empty for none
  uint32_t serial = 0;
};

Volume ReadVolume(int root_fd);
uint64_t FreeBytes(int fd);

// " Volume in drive C is LABEL" (or "... has no label"; a label of more
// than 21 characters keeps its end after "...") and
// " Volume Serial Number is XXXX-XXXX".
void AppendVolumeLines(std::string& out, char drive, const Volume& volume);

}  // namespace glimmon::command
