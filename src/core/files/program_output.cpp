#include "core/files/program_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/files/file_error.h"
#include "core/files/system_calls.h"
#include "core/text/visible_text.h"

namespace dm {
namespace {

// Bytes kept before they are written: whole lines mostly, so that a
// character of several bytes is seldom cut.
constexpr std::size_t kPending = std::size_t{1} << 16;

}  // namespace

ProgramOutput::~ProgramOutput() { writeOut(true); }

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
    const ssize_t put = retryingAfterSignals(
        {}, [&] { return ::write(fd_, shown.data() + done, shown.size() - done); });
    if (put <= 0) {
      failure_ = std::strerror(put < 0 ? errno : EIO);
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
