// Where a program finds its data file (language.dat): in the folder it works
// in first, then where the user keeps data, then beside the installed
// program, then where the system keeps data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/files/file_system.h"

namespace dm {

// What the lookup knows of the environment; empty fields are unset.
struct DataPlaces {
  std::string workFolder = ".";  // the folder of the saves
  std::string dataHome;          // $XDG_DATA_HOME
  std::string home;              // $HOME
  std::string dataDirs;          // $XDG_DATA_DIRS
  std::string programFolder;     // the folder the running program lies in
  std::string installedData;     // the data folder relative to programFolder
};

// The places to look, in order, each a path of the file.
std::vector<std::string> dataCandidates(const DataPlaces& places, const std::string& name,
                                        const std::string& subfolder);

// The first candidate that is there: a name that stands in a place (even as
// something that is no regular file, which opening then reports) ends the
// search. When none is there, throws FileError listing every place tried.
std::string findDataFile(FileSystem& files, const DataPlaces& places, const std::string& name,
                         const std::string& subfolder);

// The platform's (posix_paths.cpp, or another platform's file): the places
// of this process, from its environment and the file it was started from;
// and the system's data folders where the environment names none.
DataPlaces dataPlacesOfThisProcess(const std::string& workFolder, const std::string& installedData);
std::string defaultDataFolders();

}  // namespace dm
