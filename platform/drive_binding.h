// A folder given on the command line stands for drive C:. The bundled
// interpreter maps drive letters through GLIMMON_DRIVE_<L>, so the folder
// is handed to it there, as an absolute path: the runs list from a folder
// of their own.
#pragma once
#include <string>

namespace glimmon {

inline constexpr const char* kDriveCBinding = "GLIMMON_DRIVE_C";

// Binds `path` to drive C: when it is a folder that can be read. False
// otherwise, with `error` saying why in one line ("cannot read directory
// PATH: reason"), and nothing bound: a listing of it would only say that
// it holds nothing.
bool BindDriveC(const std::string& path, std::string& error);

}  // namespace glimmon
