// Paths as the programs put them together and take them apart.
#pragma once

#include <string>

namespace dm {

// name in folder; in the current folder ("" or ".") it stands alone.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder that holds path: "." for a bare name, "/" for one at the root.
std::string folderOf(const std::string& path);

// The last part of path.
std::string fileNameOf(const std::string& path);

}  // namespace dm
