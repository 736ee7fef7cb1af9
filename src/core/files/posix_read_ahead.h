// Reading a file for a scan through pread, with the kernel asked to read
// ahead the scan's way when it goes backwards, which its own readahead
// never does.
#pragma once

#include <cstdint>
#include <memory>

#include "core/files/scan_reader.h"

namespace dm {

// file is the open file of descriptor fd.
std::unique_ptr<ScanReader> readAheadScanReader(OpenFile& file, int fd, std::int64_t size,
                                                ScanDirection direction);

}  // namespace dm
