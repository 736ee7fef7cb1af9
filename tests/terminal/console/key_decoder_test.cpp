#include "terminal/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dm {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<int>;

struct Chunk {
  std::string bytes;
  int at = 0;  // ms
};

// Feeds the chunks at their times, then lets a long time pass.
Keys decode(const std::vector<Chunk>& chunks) {
  KeyDecoder decoder;
  Keys keys;
  auto take = [&keys](const KeyDecoder::Keys& more) {
    keys.insert(keys.end(), more.begin(), more.end());
  };
  for (const Chunk& chunk : chunks) take(decoder.feed(chunk.bytes, milliseconds(chunk.at)));
  take(decoder.expire(milliseconds(100000)));
  return keys;
}

struct Case {
  std::string bytes;
  Keys keys;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode({{c.bytes, 0}}), c.keys) << testing::PrintToString(c.bytes);
  }
}

struct TimedCase {
  std::vector<Chunk> chunks;
  Keys keys;
};

void expectTimedCases(const std::vector<TimedCase>& cases) {
  for (const TimedCase& c : cases) {
    std::string shown;
    for (const Chunk& chunk : c.chunks)
      shown += chunk.bytes + "|" + std::to_string(chunk.at) + "ms ";
    EXPECT_EQ(decode(c.chunks), c.keys) << testing::PrintToString(shown);
  }
}

// The bytes in reads of the given size, a millisecond apart.
std::vector<Chunk> inReads(const std::string& bytes, std::size_t size) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 0; at < bytes.size(); at += size) {
    chunks.push_back({bytes.substr(at, size), static_cast<int>(chunks.size())});
  }
  return chunks;
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t k = 0; k < times; ++k) out += piece;
  return out;
}

constexpr int kStringLimit = static_cast<int>(KeyDecoder::kStringTimeout.count());

// A C1 control (U+0080 to U+009F) in its 8-bit form, as a terminal in UTF-8
// sends it.
std::string c1(int code) { return {'\xC2', static_cast<char>(code)}; }
// The same control as a terminal in an 8-bit mode sends it: the byte alone.
std::string rawC1(int code) { return {static_cast<char>(code)}; }

TEST(KeyDecoder, CharactersAndControlKeys) {
  expectCases({
      {"aZ 1$~", {'a', 'Z', ' ', '1', '$', '~'}},
      {"\r", {13}},
      {"\n", {13}},
      {"\x7f", {8}},
      {"\x08", {8}},
      {"\x01\x04\x06\x13\t", {1, 4, 6, 19, 9}},
      {std::string("\0a", 2), {'a'}},  // a 0 would pose as a two-result key
  });
}

TEST(KeyDecoder, Utf8BecomesCodePage866OrNothing) {
  expectCases({
      {"\xD0\x90", {0x80}},                // А
      {"\xD1\x8F", {0xEF}},                // я
      {"\xD0\x81\xD1\x91", {0xF0, 0xF1}},  // Ё ё
      {"\xE2\x96\x91", {0xB0}},            // ░
      {"\xE2\x82\xAC", {}},                // € is not in code page 866
      {"\xF0\x9F\x98\x80", {}},            // nor are emoji
      {"\xC3\xA9x", {'x'}},                // é
      {"\xC0\x80\x80\xFF", {}},            // overlong, stray, invalid
      {"\xED\xA0\x80", {}},                // a surrogate
      {"\xD0"
       "A",
       {'A'}},  // a broken character
      // Second bytes that, alone, would be OSC, ST, CSI, SS3: Н М Ы р я.
      {"\xD0\x9D\xD0\x9C\xD0\xAB\xD1\x80\xD1\x8F", {0x8D, 0x8C, 0x9B, 0xE0, 0xEF}},
      {"\xD0\x9D"
       "1",
       {0x8D, '1'}},
  });
}

TEST(KeyDecoder, FunctionCursorAndEditingKeys) {
  expectCases({
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {0, 59, 0, 63, 0, 64, 0, 68}},
      {"\x1b[23~\x1b[24~", {0, 133, 0, 134}},
      {"\x1b[[A\x1b[[E", {0, 59, 0, 63}},  // Linux console
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"\x1bOA\x1bOD\x1bOH\x1bOF", {0, 72, 0, 75, 0, 71, 0, 79}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
      // With modifiers the plain key.
      {"\x1b[1;5A\x1b[1;2P\x1b[15;2~\x1b[3;5~\x1bO2P", {0, 72, 0, 59, 0, 63, 0, 83, 0, 59}},
      {"\x1bOp\x1bOM", {'0', 13}},  // application keypad
      // CSI and SS3 in their 8-bit forms, as a terminal in UTF-8 sends them.
      {c1(0x9B) + "A" + c1(0x9B) + "15~" + c1(0x9B) + "1;5D" + c1(0x8F) + "P" + c1(0x8F) + "p",
       {0, 72, 0, 63, 0, 75, 0, 59, '0'}},
      // And as a terminal in an 8-bit mode sends them.
      {rawC1(0x9B) + "A" + rawC1(0x9B) + "15~" + rawC1(0x9B) + "1;5D" + rawC1(0x8F) + "P" +
           rawC1(0x8F) + "p",
       {0, 72, 0, 63, 0, 75, 0, 59, '0'}},
  });
}

TEST(KeyDecoder, AltWithLetterOrDigit) {
  expectCases({
      {"\x1bq\x1bQ\x1bp", {0, 16, 0, 16, 0, 25}},
      {"\x1b"
       "a\x1bl\x1bz\x1bm",
       {0, 30, 0, 38, 0, 44, 0, 50}},
      {"\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {0, 120, 0, 128, 0, 129}},
      {"\x1bO", {0, 24}},  // Alt+O: nothing came to make it SS3
  });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  expectCases({
      {"\x1b[99~ab", {'a', 'b'}},
      {"\x1b[1;5Xc", {'c'}},
      {"\x1b[?1;2c", {}},    // a device report
      {"\x1b[I\x1b[O", {}},  // focus
      {"\x1b[12;40R", {}},   // a cursor report, not F3
      {"\x1bOzd", {'d'}},
      {"\x1b,\x1b\x7f", {}},               // Alt with other keys
      {"\x1b\xD0\x90", {}},                // Alt with a Cyrillic letter
      {"\x1b" + c1(0x9B) + "A", {0, 72}},  // Alt with a C1 control: the control acts
      {"\x1b" + rawC1(0x9B) + "A", {0, 72}},
      // Lone C1 controls, a stray ST among them; none is Alt+A.
      {c1(0x80) + c1(0x85) + c1(0x9C) + c1(0x81) + "a", {'a'}},
      {rawC1(0x80) + rawC1(0x85) + rawC1(0x9C) + rawC1(0x81) + "a", {'a'}},
      {c1(0x9B) + "?1;2c" + c1(0x9B) + "12;40R", {}},        // reports with the 8-bit CSI
      {rawC1(0x9B) + "?1;2c" + rawC1(0x9B) + "12;40R", {}},  // with the raw one
      {"\x1b[M !!e", {'e'}},                                 // X10 mouse
      {"\x1b[<0;12;5M\x1b[<0;12;5m", {}},
      {"\x1b[200~12\x1b[201~", {'1', '2'}},  // paste markers
      {"\x1b[1;\x1b[A", {0, 72}},            // broken by the next sequence
      {"\x1b[", {}},
      {"\x1b[1;5", {}},
      // A byte that the lead byte before it cannot take is a control when
      // it is one (E0 takes A0 to BF), a stray byte dropped when not.
      {"\xE0\x9D"
       "1\x07\xA0"
       "2",
       {'2'}},
  });
}

TEST(KeyDecoder, TimeDecidesBetweenEscAndASequence) {
  expectTimedCases({
      {{{"\x1b", 0}}, {27}},
      {{{"\x1b\x1b", 0}}, {27, 27}},
      {{{"\x1b\x1b[A", 0}}, {27, 0, 72}},
      {{{"\x1b", 0}, {"a", 10}}, {0, 30}},
      {{{"\x1b", 0}, {"a", 60}}, {27, 'a'}},
      {{{"\x1b", 0}, {"[A", 20}}, {0, 72}},
      {{{"\x1b[", 0}, {"1", 30}, {"5~", 60}}, {0, 63}},  // each byte renews the wait
      {{{"\xD0", 0}, {"\x90", 5}}, {0x80}},
      {{{"\x1b[1;", 0}, {"x", 70}}, {'x'}},  // left unfinished: dropped
      {{{c1(0x9B), 0}, {"A", 20}}, {0, 72}},
      {{{c1(0x9B), 0}, {"A", 60}}, {'A'}},
      {{{c1(0x8F), 0}}, {}},  // no Alt+O: an 8-bit SS3 is no key
      {{{rawC1(0x9B), 0}, {"A", 20}}, {0, 72}},
      {{{rawC1(0x9B), 0}, {"A", 60}}, {'A'}},
      {{{rawC1(0x8F), 0}}, {}},
      // A letter split inside: its second byte is no control.
      {{{"\xD0", 0}, {"\x9D", 5}}, {0x8D}},
      // An overlong sequence split across reads is still dropped whole.
      {{{"\x1b[" + std::string(33, '1'), 0}, {"111111~z", 10}}, {'z'}},
      {{{"\x1b[" + std::string(40, '1') + "~z", 0}}, {'z'}},
  });
}

TEST(KeyDecoder, EscComesOutWhenItsTimeIsUp) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.deadline());
  EXPECT_EQ(decoder.feed("a\x1b", milliseconds(100)), KeyDecoder::Keys{'a'});
  EXPECT_EQ(decoder.deadline(), milliseconds(150));
  EXPECT_TRUE(decoder.expire(milliseconds(149)).empty());
  EXPECT_EQ(decoder.expire(milliseconds(150)), KeyDecoder::Keys{27});
  EXPECT_FALSE(decoder.deadline());
}

// One of each kind, with each terminator it may have.
const std::vector<std::string> kControlStrings = {
    "\x1b]0;a title\x07",                // OSC ended by BEL
    "\x1b]11;rgb:ffff/ffff/ffff\x1b\\",  // OSC ended by ST
    "\x1bP1$r0;1m\x1b\\",                // DCS
    "\x1bXa string\x1b\\",               // SOS
    "\x1b_Gi=31;OK\x1b\\",               // APC
    "\x1b^a message\x1b\\",              // PM
    // The 8-bit forms, as a terminal in UTF-8 sends them; either ST ends
    // either form.
    c1(0x9D) + "0;a title\x07",
    c1(0x9D) + "11;rgb:ffff/ffff/ffff" + c1(0x9C),
    c1(0x90) + "1$r0;1m" + c1(0x9C),
    c1(0x98) + "a string" + c1(0x9C),
    c1(0x9F) + "Gi=31;OK\x1b\\",
    c1(0x9E) + "a message" + c1(0x9C),
    "\x1b]0;a title" + c1(0x9C),
    // As raw bytes; any ST ends any form.
    rawC1(0x9D) + "0;a title\x07",
    rawC1(0x9D) + "11;rgb:ffff/ffff/ffff" + rawC1(0x9C),
    rawC1(0x90) + "1$r0;1m" + c1(0x9C),
    rawC1(0x98) + "a string\x1b\\",
    rawC1(0x9F) + "Gi=31;OK" + rawC1(0x9C),
    rawC1(0x9E) + "a message" + rawC1(0x9C),
    "\x1bP1$r0;1m" + rawC1(0x9C),
    c1(0x9D) + "0;a title" + rawC1(0x9C),
    // Letters whose second bytes, alone, would be ST and CSI: М Ы.
    "\x1b]2;\xD0\x9C\xD0\xAB\x07",
    rawC1(0x9D) + "2;\xD0\x9C\xD0\xAB" + rawC1(0x9C),
};

TEST(KeyDecoder, ControlStringsAreDroppedHoweverTheyAreSplit) {
  for (const std::string& string : kControlStrings) {
    const std::string bytes = string + "z\x1b[A";
    for (const std::size_t size : {bytes.size(), std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      EXPECT_EQ(decode(inReads(bytes, size)), (Keys{'z', 0, 72}))
          << testing::PrintToString(string) << " in reads of " << size;
    }
  }
}

TEST(KeyDecoder, ControlStringsEndOnlyAtTheirTerminator) {
  expectCases({
      {"\x1bP+q\x07"
       "544e\x1b\\z",
       {'z'}},  // only OSC ends at BEL
      {"\x1b_a\x07"
       "b\x1b\\z",
       {'z'}},
      {"\x1b]\x07z", {'z'}},  // empty
      {"\x1b]2;\xD0\x90\x1b\\\xD0\x90", {0x80}},
      {"a\x1b]0;t\x07\x1bq1", {'a', 0, 16, '1'}},
      {c1(0x90) + "+q\x07" + "544e" + c1(0x9C) + "z", {'z'}},
      {c1(0x9D) + "0;12" + c1(0x9C) + "1", {'1'}},  // the digits inside are no keys
      {rawC1(0x9D) + "2" + rawC1(0x9C), {}},        // no language chosen with "2"
      {rawC1(0x90) + "+q\x07" + "544e" + rawC1(0x9C) + "z", {'z'}},
      // М, whose second byte alone is ST, does not end a string.
      {"\x1b]2;\xD0\x9C"
       "1\x07z",
       {'z'}},
      // A no-break space (C2 A0) is no control.
      {c1(0x9D) + "2;\xC2\xA0\xD0\x90\x07\xD0\x90", {0x80}},
      // An Esc that does not begin ST ends the string and begins a key.
      {"\x1b]0;cut short\x1b[Az", {0, 72, 'z'}},
      {"\x1b_cut short\x1bqz", {0, 16, 'z'}},
      {"\x1b^cut short\x1b\x1b[A", {0, 72}},  // the first Esc is no Esc key
      // So does a C1 control other than ST; an Esc ends an 8-bit string too.
      {c1(0x9D) + "0;cut short" + c1(0x9B) + "Az", {0, 72, 'z'}},
      {"\x1b]0;cut short" + c1(0x9B) + "Az", {0, 72, 'z'}},
      {c1(0x9E) + "cut short" + c1(0x85) + "z", {'z'}},
      {c1(0x9F) + "cut short\x1b[Az", {0, 72, 'z'}},
      {rawC1(0x9D) + "0;cut short" + rawC1(0x9B) + "Az", {0, 72, 'z'}},
      {"\x1b]0;cut short" + rawC1(0x9B) + "Az", {0, 72, 'z'}},
      {c1(0x9E) + "cut short" + rawC1(0x85) + "z", {'z'}},
      {rawC1(0x9F) + "cut short\x1b\x1b[Az", {0, 72, 'z'}},
  });
}

TEST(KeyDecoder, StringsSplitAcrossReadsWithPauses) {
  expectTimedCases({
      {{{"\x1b]0;ti", 0}, {"tle\x1b", 2}, {"\\z", 4}}, {'z'}},  // split inside ST
      {{{"\x1b", 0}, {"]0;title", 1}, {"\x07", 2}, {"z", 3}}, {'z'}},
      {{{"\x1b_G", 0}, {"i=1", 1}, {"\x1b", 2}, {"\\", 3}, {"\x1b", 4}, {"[A", 5}}, {0, 72}},
      // Pauses past the Esc timeout do not end a string.
      {{{"\x1b]0;a", 0},
        {"bc", kStringLimit - 1},
        {"\x1b", 2 * kStringLimit - 2},
        {"\\z", 3 * kStringLimit - 3}},
       {'z'}},
      // Split inside the 8-bit introducer and ST.
      {{{"\xC2", 0}, {std::string("\x9D") + "0;t", 1}, {"itle\xC2", 2}, {"\x9Cz", 3}}, {'z'}},
      // Split inside a letter whose second byte alone is ST.
      {{{"\x1b]2;\xD0", 0},
        {"\x9C"
         "1\x07z",
         1}},
       {'z'}},
  });
}

TEST(KeyDecoder, EscPAndEscXAreAltKeysUnlessAStringFollows) {
  expectTimedCases({
      {{{"\x1bP", 0}}, {0, 25}},
      {{{"\x1bX", 0}}, {0, 45}},
      {{{"\x1bP", 0}, {"a", 60}}, {0, 25, 'a'}},          // nothing came within the Esc timeout
      {{{"\x1bP\x1bX\x1bP", 0}}, {0, 25, 0, 45, 0, 25}},  // an Esc behind
      {{{"\x1bX", 0}, {"\x1b[A", 10}}, {0, 45, 0, 72}},
      {{{"\x1bp\x1bx", 0}}, {0, 25, 0, 45}},          // lower case opens no string
      {{{"\x1bP", 0}, {"1$r0m\x1b\\z", 10}}, {'z'}},  // a body behind: a DCS
      {{{"\x1bXa", 0}, {"\x1b\\z", 10}}, {'z'}},
      {{{"\x1bP" + c1(0x9B) + "A", 0}}, {0, 25, 0, 72}},  // a C1 control behind, as an Esc
      // The 8-bit forms are no keys: they open a string at once.
      {{{c1(0x90), 0}, {"1$r0m" + c1(0x9C) + "z", 60}}, {'z'}},
      {{{c1(0x98), 0}, {"a\x1b\\z", 60}}, {'z'}},
      {{{"\x1bP" + rawC1(0x9B) + "A", 0}}, {0, 25, 0, 72}},
      {{{rawC1(0x90), 0}, {"1$r0m" + rawC1(0x9C) + "z", 60}}, {'z'}},
  });
}

TEST(KeyDecoder, LongStringsAndSequencesAreSkippedToTheirEnd) {
  const std::string mebibyte(std::size_t{1} << 20, 'A');
  const std::vector<std::string> cases = {
      "\x1b]52;c;" + mebibyte + "\x07",
      "\x1bP" + mebibyte + "\x1b\\",
      "\x1b[" + std::string(100 * 1024, '1') + "~",
      "\x1b[1" + repeated(";1", 50 * 1024) + "A",  // no Up key however it ends
      "\x1bO" + std::string(100 * 1024, '2') + "P",
      // No-break spaces, split between their two bytes by the reads.
      c1(0x9D) + "52;" + repeated("\xC2\xA0", std::size_t{1} << 19) + c1(0x9C),
  };
  for (const std::string& c : cases) {
    const std::string bytes = c + "z\x1b[A";
    // Whole, in the reads the console makes, and in reads that split it unevenly.
    for (const std::size_t size : {bytes.size(), std::size_t{256}, std::size_t{1000}}) {
      EXPECT_EQ(decode(inReads(bytes, size)), (Keys{'z', 0, 72}))
          << c.substr(0, 8) << "... in reads of " << size;
    }
  }
}

TEST(KeyDecoder, AnUnendedStringGivesTheKeyboardBackAfterAPause) {
  const std::string overlong = "\x1b[" + std::string(1000, '1');
  expectTimedCases({
      {{{"\x1b]0;never ended", 0}, {"ab", kStringLimit - 1}, {"cd", 2 * kStringLimit - 1}},
       {'c', 'd'}},
      {{{"\x1bP1$r", 0}, {"\x1b", 10}, {"z\x1b[A", 10 + kStringLimit}},
       {'z', 0, 72}},                               // no Esc key
      {{{"\x1b]0;t\x1b", 0}, {"\x1b", 60}}, {27}},  // an Esc after the one that ended it
      // The lead byte that may have begun ST: dropped, not joined to the
      // next byte (C2 B0 is the degree sign, in code page 866).
      {{{c1(0x90) + "1$r", 0}, {"\xC2", 10}, {"\xB0z\x1b[A", 10 + kStringLimit}}, {'z', 0, 72}},
      {{{overlong, 0}, {"z", kStringLimit - 1}}, {}},  // the final byte
      {{{overlong, 0}, {"z", kStringLimit}}, {'z'}},
  });
}

TEST(KeyDecoder, AStringKeepsTheConsoleWaitingUntilItEndsOrTimesOut) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b]0;t", milliseconds(100)).empty());
  EXPECT_EQ(decoder.deadline(), milliseconds(100) + KeyDecoder::kStringTimeout);
  EXPECT_TRUE(decoder.feed("itle", milliseconds(200)).empty());
  EXPECT_EQ(decoder.deadline(), milliseconds(200) + KeyDecoder::kStringTimeout);
  EXPECT_TRUE(decoder.expire(milliseconds(199) + KeyDecoder::kStringTimeout).empty());
  EXPECT_TRUE(decoder.deadline());
  EXPECT_TRUE(decoder.expire(milliseconds(200) + KeyDecoder::kStringTimeout).empty());
  EXPECT_FALSE(decoder.deadline());
  EXPECT_EQ(decoder.feed("a\x1b]0;t\x07", milliseconds(2000)), KeyDecoder::Keys{'a'});
  EXPECT_FALSE(decoder.deadline());
}

}  // namespace
}  // namespace dm
