// console-cells PROGRAM.exe: prints what the console of the running program
// of that name shows: its size, its cursor, then each row's characters in
// UTF-8 and each row's attributes (two hex digits a cell). The comparison
// with the Linux editor reads the cells the Windows editor wrote, as the
// console keeps them, past what wine's terminal makes of them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

DWORD processNamed(const wchar_t* name) {
  const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(all, &entry); more; more = Process32NextW(all, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(all);
  return found;
}

std::string utf8Of(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: console-cells PROGRAM.exe\n", stderr);
    return 2;
  }
  const std::string name = argv[1];
  const DWORD program = processNamed(std::wstring(name.begin(), name.end()).c_str());
  if (program == 0) {
    std::fputs("console-cells: no such program runs\n", stderr);
    return 1;
  }
  FreeConsole();
  if (!AttachConsole(program)) {
    std::fprintf(stderr, "console-cells: cannot attach: %lu\n", GetLastError());
    return 1;
  }
  // The screen buffer the console shows, whichever the program made.
  const HANDLE shown =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleScreenBufferInfo(shown, &info) || !GetConsoleCursorInfo(shown, &cursor)) {
    std::fprintf(stderr, "console-cells: cannot read the console: %lu\n", GetLastError());
    return 1;
  }
  const SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  SMALL_RECT region = info.srWindow;
  if (!ReadConsoleOutputW(shown, cells.data(), {columns, rows}, {0, 0}, &region)) {
    std::fprintf(stderr, "console-cells: cannot read the cells: %lu\n", GetLastError());
    return 1;
  }
  std::string out = "size " + std::to_string(columns) + " " + std::to_string(rows) + "\ncursor " +
                    std::to_string(info.dwCursorPosition.X - info.srWindow.Left) + " " +
                    std::to_string(info.dwCursorPosition.Y - info.srWindow.Top) + " " +
                    (cursor.bVisible ? "shown" : "hidden") + "\n";
  for (SHORT row = 0; row < rows; ++row) {
    std::wstring text;
    for (SHORT column = 0; column < columns; ++column) {
      text += cells[static_cast<std::size_t>(row * columns + column)].Char.UnicodeChar;
    }
    out += utf8Of(text) + "\n";
  }
  for (SHORT row = 0; row < rows; ++row) {
    char digits[3];
    for (SHORT column = 0; column < columns; ++column) {
      std::snprintf(digits, sizeof digits, "%02x",
                    cells[static_cast<std::size_t>(row * columns + column)].Attributes & 0xFF);
      out += digits;
    }
    out += "\n";
  }
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
