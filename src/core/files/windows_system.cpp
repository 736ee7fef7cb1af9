/*
 * Carries text and errors across the border between the program's UTF-8 and the system's UTF-16
 * calls, and builds the access list for files of the user alone. widePath turns a failed wideOf
 * into a FileError. windowsFileError takes its reason from systemErrorText, which looks in the
 * table of POSIX words first and asks the system only for codes not found there. OwnerOnlyAccess
 * stands apart from these: its constructor does all the work, and attributes() shows whether it
 * succeeded.
 */
#include "core/files/windows_system.h"

#include <array>
#include <climits>
#include <utility>

namespace dm {
namespace {

// The errors a file operation meets, in the words of the POSIX systems'
// strerror for the errno that stands for the same.
constexpr std::array<std::pair<DWORD, const char*>, 30> kPosixWords = {{
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_BAD_NET_NAME, "No such file or directory"},
    {ERROR_BAD_PATHNAME, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_SHARING_VIOLATION, "Device or resource busy"},
    {ERROR_LOCK_VIOLATION, "Device or resource busy"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},
    {ERROR_INVALID_HANDLE, "Bad file descriptor"},
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_NO_DATA, "Broken pipe"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_DIRECTORY, "Not a directory"},
    {ERROR_DIR_NOT_EMPTY, "Directory not empty"},
    {ERROR_NOT_SAME_DEVICE, "Invalid cross-device link"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
    {ERROR_INVALID_PARAMETER, "Invalid argument"},
    {ERROR_INVALID_NAME, "Invalid argument"},
    {ERROR_NOT_SUPPORTED, "Operation not supported"},
    {ERROR_CRC, "Input/output error"},
    {ERROR_IO_DEVICE, "Input/output error"},
    {ERROR_CANT_RESOLVE_FILENAME, "Too many levels of symbolic links"},
}};

}  // namespace

std::optional<std::wstring> wideOf(std::string_view text) {
  // The system's call fails for a length of 0, so without this an empty text would be taken for
  // invalid UTF-8.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  // The first call only measures, the second fills. "é", two bytes in UTF-8, gives 1 here; bytes
  // that are no UTF-8 give 0, because of MB_ERR_INVALID_CHARS.
  const int wide =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), wide);
  // A name with a null in it would name another file at the system's call.
  if (out.find(L'\0') != std::wstring::npos) return std::nullopt;
  return out;
}

std::wstring widePath(const std::string& path, const std::string& operation) {
  auto wide = wideOf(path);
  // An empty path passes and gives an empty string. One with a null in it is refused with the same
  // words as invalid UTF-8.
  if (!wide) throw FileError(path, operation, "Invalid or incomplete multibyte or wide character");
  return std::move(*wide);
}

// Has no way to report a failure: text too long for an int and a failed conversion give an empty
// string, as empty text does.
std::string utf8Of(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string systemErrorText(DWORD error) {
  for (const auto& [code, words] : kPosixWords) {
    if (code == error) return words;
  }
  // Stays null when no message is found, and LocalFree takes a null without harm.
  wchar_t* text = nullptr;
  DWORD length = 0;
  // In English where the system has it, as the other reasons are.
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    // With ALLOCATE_BUFFER the system allocates the text and writes its address through the cast
    // pointer. IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are passed
    // for them.
    length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length > 0) break;
  }
  std::string words = length > 0 ? utf8Of(std::wstring_view(text, length)) : std::string();
  // Only after the words are copied out, as the view above reads this buffer.
  LocalFree(text);
  // The system's sentence ends with a full stop and a line end; the report
  // goes on after it.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    // A sentence ending in ".\r\n" takes three turns: the line feed, the carriage return, the
    // stop.
    words.pop_back();
  }
  // Also reached when the message could not be converted, so the reason is never empty.
  return words.empty() ? "system error " + std::to_string(error) : words;
}

// The caller passes the code it saved, so calls made since then cannot change the reason.
FileError windowsFileError(const std::string& path, const std::string& operation, DWORD error) {
  return FileError(path, operation, systemErrorText(error));
}

// Each early return leaves ready_ false, and attributes() then gives nullptr rather than a
// half-built descriptor.
OwnerOnlyAccess::OwnerOnlyAccess() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  const OwnedHandle owned(token);
  DWORD size = 0;
  // Meant to fail: with no buffer it only writes the size needed, which the second call then uses.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user_.resize(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user_.data(), size, &size)) return;
  // Points into user_, which must not be resized before the entry below has copied the SID.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  // Room for one entry. A SID with five sub-authorities has 28 bytes, so 8 + 12 + 28 = 48; this is
  // 4 more than needed, as the entry's own size already counts the first 4 bytes of the SID.
  acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  // Protected: nothing of the folder's list is inherited.
  if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
      !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return;
  }
  attributes_.nLength = sizeof attributes_;
  // attributes_ points to descriptor_, and that into acl_. Both must stay in place while the
  // attributes are used, so the object cannot be copied.
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  ready_ = true;
}

// The same six codes that kPosixWords calls "No such file or directory"; a code added to one
// belongs in the other, or the report and this answer disagree.
bool isNotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH ||
         error == ERROR_BAD_NET_NAME || error == ERROR_BAD_PATHNAME;
}

}  // namespace dm
