#include "core/files/program_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "core/files/windows_system.h"
#endif

#include "core/files/file_error.h"
#include "core/files/system_calls.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// Bytes kept before they are written: whole lines mostly, so that a
// character of several bytes is seldom cut.
constexpr std::size_t kPending = std::size_t{1} << 16;

// Why the last write failed. Windows' C library makes a pipe that its
// reader closed "Invalid argument": the system's own error says it.
std::string writeError() {
#if defined(_WIN32)
  if (_doserrno != 0) return systemErrorText(static_cast<DWORD>(_doserrno));
#endif
  return std::strerror(errno);
}

}  // namespace

ProgramOutput::ProgramOutput(int fd) : fd_(fd) {
#if defined(_WIN32)
  // The same bytes as on POSIX: no line end made CR LF. A console shows
  // them as the UTF-8 they are.
  _setmode(fd_, _O_BINARY);
  DWORD mode = 0;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (GetConsoleMode(handle, &mode) && GetConsoleOutputCP() != CP_UTF8) {
    consolePageBefore_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
  }
#endif
}

ProgramOutput::~ProgramOutput() {
  writeOut(true);
#if defined(_WIN32)
  if (consolePageBefore_ != 0) SetConsoleOutputCP(consolePageBefore_);
#endif
}

ProgramOutput::int_type ProgramOutput::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  take(std::string_view(&c, 1));
  return failure_.empty() ? ch : traits_type::eof();
}

std::streamsize ProgramOutput::xsputn(const char* data, std::streamsize count) {
  take(std::string_view(data, static_cast<std::size_t>(count)));
  return failure_.empty() ? count : 0;
}

int ProgramOutput::sync() {
  writeOut(true);
  return failure_.empty() ? 0 : -1;
}

void ProgramOutput::take(std::string_view bytes) {
  if (!failure_.empty()) return;
  pending_.append(bytes);
  if (pending_.size() >= kPending) writeOut(false);
}

void ProgramOutput::writeOut(bool final) {
  if (!failure_.empty() || pending_.empty()) return;
  std::string shown;
  const std::size_t used = appendVisible(pending_, final, shown);
  pending_.erase(0, used);
  std::size_t done = 0;
  while (done < shown.size()) {
#if defined(_WIN32)
    // Windows' write takes a count of 32 bits.
    const auto count =
        static_cast<unsigned int>(std::min(shown.size() - done, std::size_t{1} << 30));
#else
    const std::size_t count = shown.size() - done;
#endif
    const ssize_t put =
        retryingAfterSignals({}, [&] { return ::write(fd_, shown.data() + done, count); });
    if (put <= 0) {
      failure_ = put < 0 ? writeError() : std::strerror(EIO);
      pending_.clear();
      return;
    }
    done += static_cast<std::size_t>(put);
  }
}

std::string errorReport(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "out of memory";
  const auto* file = dynamic_cast<const FileError*>(&error);
  if (file == nullptr) return visibleLine(error.what());
  std::string report = visibleLine(file->heading());
  for (const std::string& item : file->items()) report.append("\n  ").append(visibleLine(item));
  return report;
}

std::string writeFailure(std::ostream& stream) {
  stream.flush();
  if (const auto* output = dynamic_cast<const ProgramOutput*>(stream.rdbuf())) {
    return output->failure();
  }
  return stream ? std::string() : std::strerror(EIO);
}

}  // namespace dm
