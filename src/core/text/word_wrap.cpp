/*
 * Fills each line with as many words as fit, measured in characters and not bytes.
 */
#include "core/text/word_wrap.h"

#include <algorithm>

#include "core/text/utf8.h"

namespace dm {

std::vector<std::string> wrapWords(std::string_view text, std::size_t firstWidth,
                                   std::size_t width) {
  std::vector<std::string> lines(1);
  // A width of 0 counts as 1; with no room the cutting loop below would take empty pieces forever.
  std::size_t room = std::max<std::size_t>(firstWidth, 1);
  const auto nextLine = [&] {
    lines.emplace_back();
    room = std::max<std::size_t>(width, 1);
  };
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (word.empty()) continue;
    std::string& line = lines.back();
    if (!line.empty() && utf8Length(line) + 1 + utf8Length(word) > room) nextLine();
    // nextLine may move the strings of lines, which leaves the reference line dangling, so from
    // here on lines.back() is fetched anew.
    for (; utf8Length(word) > room; nextLine()) {
      const std::string_view piece = utf8Prefix(word, room);
      lines.back().append(piece);
      word.remove_prefix(piece.size());
    }
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back().append(word);
  }
  // A text without words leaves the first line empty, and the result has no lines.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace dm
