// The web platform's calls to its host: the script that runs the program
// (the page, or node for the tools and tests) puts an object of file and
// environment calls at Module.dmHost, and web_host_calls.js hands each call
// on to it. A call that the browser answers later makes the program wait
// for the answer (Asyncify); node answers at once.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/file_error.h"

extern "C" {
// Each returns -1 (a null pointer for those that give text) when the host
// failed; the failure is then taken with dm_host_error_code and
// dm_host_error_message. Texts that the host gives are allocated with
// malloc and freed by the caller.
int dm_host_stat(const char* path, int follow);
int dm_host_open(const char* path, int write);
int dm_host_identity(int file, double* numbers);
double dm_host_read(int file, double position, std::uint8_t* data, double length);
int dm_host_write(int file, double position, const std::uint8_t* data, double length);
int dm_host_reserve(int file, double position, double length);
int dm_host_lock(int file, int exclusive);
int dm_host_ownership(int file, double* numbers);
int dm_host_set_ownership(int file, double owner, double group, double permissions);
int dm_host_sync(int file);
int dm_host_close(int file);
int dm_host_create_beside(const char* prefix);
char* dm_host_path_of(int file);
char* dm_host_list(const char* folder, int* count);
int dm_host_rename(const char* from, const char* to);
int dm_host_remove(const char* path);
int dm_host_sync_folder(const char* folder);
int dm_host_open_input(const char* path);
double dm_host_read_some(int file, std::uint8_t* data, double length);
int dm_host_write_whole(const char* path, const std::uint8_t* data, double length);
char* dm_host_environment(const char* name);
char* dm_host_program_folder();
char* dm_host_default_data_folders();
char* dm_host_error_code();
char* dm_host_error_message();
}

namespace dm {

// What dm_host_stat tells of a name.
enum class HostKind { kNone = 0, kFile = 1, kFolder = 2, kOther = 3 };

// Takes a text the host allocated; empty for a null pointer.
std::string takeHostText(char* text);

// The code of the host's last failure ("ENOENT", "EISDIR", "ENOTREG" for
// something that is no regular file), and the errno it stands for; 0 when
// the code is none of the system's.
std::string hostErrorCode();
int errnoOfHostCode(const std::string& code);

// Why the host's last call failed: the system's text for its code, or the
// host's own words; and that failure as the programs report a file error.
std::string hostErrorReason();
FileError hostFileError(const std::string& path, const std::string& operation);

}  // namespace dm
