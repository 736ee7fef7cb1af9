#include "terminal/console/key_decoder.h"

#include "core/text/cp866.h"
#include "core/text/utf8.h"
#include "terminal/console/console.h"
#include "terminal/console/pc_keys.h"

namespace dm {
namespace {

using Keys = KeyDecoder::Keys;
using Skipping = KeyDecoder::Skipping;

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kDel = 0x7F;
// A terminal that speaks UTF-8 sends a C1 control (U+0080 to U+009F) as
// 0xC2 and a second byte that equals the control's code; one in an 8-bit
// mode sends that byte alone.
constexpr std::uint8_t kC1Lead = 0xC2;
constexpr std::uint8_t kFirstC1 = 0x80;
constexpr std::uint8_t kLastC1 = 0x9F;
constexpr std::uint8_t kSs3 = 0x8F;
constexpr std::uint8_t kDcs = 0x90;
constexpr std::uint8_t kSos = 0x98;
constexpr std::uint8_t kCsi = 0x9B;
constexpr std::uint8_t kSt = 0x9C;
constexpr std::uint8_t kOsc = 0x9D;
constexpr std::uint8_t kPm = 0x9E;
constexpr std::uint8_t kApc = 0x9F;
// "ESC Fe" is the 7-bit form of the C1 control Fe + 0x40 ("ESC [" of CSI).
constexpr std::uint8_t kFirstFe = kFirstC1 - 0x40;
constexpr std::uint8_t kLastFe = kLastC1 - 0x40;
// No key sequence comes near this length. An unfinished sequence is kept
// until its final byte or the timeout, however it was split across reads;
// one longer than this is no key, and its rest is skipped instead of kept.
constexpr std::size_t kMaxPending = 256;
// Bytes are decoded this many at a time, so that a long string passes
// through without being copied whole.
constexpr std::size_t kSlice = 4096;

// One step of decoding: the bytes it used, or that the input ends inside it,
// and what is skipped after them.
struct Step {
  std::size_t length = 0;
  bool incomplete = false;
  Skipping next = Skipping::kNothing;
};

constexpr Step kNeedMore{0, true};

std::uint8_t byteAt(std::string_view in, std::size_t k) { return static_cast<std::uint8_t>(in[k]); }

bool isC1(std::uint8_t byte) { return byte >= kFirstC1 && byte <= kLastC1; }

// A C1 control in one of its 8-bit forms, and the bytes that form takes.
struct C1Control {
  std::uint8_t code = 0;
  std::size_t length = 0;
};

// The C1 control that starts at in[k], if one does. in[k] must begin a
// character: a byte of the C1 range there continues none, so it is the
// control itself, while one behind a lead byte is a letter's (Cyrillic has
// many).
std::optional<C1Control> c1ControlAt(std::string_view in, std::size_t k) {
  if (k >= in.size()) return std::nullopt;
  const std::uint8_t first = byteAt(in, k);
  if (isC1(first)) return C1Control{first, 1};
  if (first != kC1Lead || k + 1 >= in.size() || !isC1(byteAt(in, k + 1))) return std::nullopt;
  return C1Control{byteAt(in, k + 1), 2};
}

// What ends the string that a C1 control opens; nothing for the others.
std::optional<Skipping> stringOpenedBy(std::uint8_t control) {
  switch (control) {
    case kOsc:
      return Skipping::kStringToBelOrSt;
    case kDcs:
    case kSos:
    case kPm:
    case kApc:
      return Skipping::kStringToSt;
    default:
      return std::nullopt;
  }
}

void pushScan(Keys& keys, std::uint8_t code) {
  keys.push_back(0);
  keys.push_back(code);
}

// The VT220 "CSI n ~" keys (with rxvt's Home 7 and End 8).
std::optional<std::uint8_t> tildeScan(int n) {
  if (n >= 11 && n <= 15) return static_cast<std::uint8_t>(scan::kF1 + (n - 11));
  if (n >= 17 && n <= 21) return static_cast<std::uint8_t>(scan::kF1 + 5 + (n - 17));
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return std::nullopt;
  }
}

// Keys named by the final letter of a CSI or SS3 sequence; rxvt sends the
// lower-case arrows with Shift or Ctrl held.
std::optional<std::uint8_t> letterScan(std::uint8_t final) {
  switch (final) {
    case 'A':
    case 'a':
      return scan::kUp;
    case 'B':
    case 'b':
      return scan::kDown;
    case 'C':
    case 'c':
      return scan::kRight;
    case 'D':
    case 'd':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(scan::kF1 + (final - 'P'));
    case 'Z':
      return scan::kBackTab;
    default:
      return std::nullopt;
  }
}

// The first number of a parameter string, 1 when it is left out; empty for
// the private forms ("<", "?" ...) that only mouse and status reports use.
std::optional<int> firstParameter(std::string_view params) {
  if (!params.empty() && params.front() >= '<') return std::nullopt;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    any = true;
    if (value > 9999) return std::nullopt;
  }
  return any ? value : 1;
}

// Keys sent in the application keypad mode.
std::optional<std::uint8_t> keypadChar(std::uint8_t final) {
  constexpr std::string_view kKeypad = "*+,-./0123456789";  // 'j' to 'y'
  if (final >= 'j' && final <= 'y') return static_cast<std::uint8_t>(kKeypad[final - 'j']);
  if (final == 'M') return kEnter;
  if (final == 'X') return '=';
  return std::nullopt;
}

// "ESC [" or the 8-bit CSI, an introducer of the given length: parameters,
// intermediates, one final byte. Modifier parameters ("1;5A") give the plain
// key.
Step decodeCsi(std::string_view in, std::size_t introducer, Keys& keys) {
  std::size_t k = introducer;
  if (in.size() <= k) return kNeedMore;
  if (in[k] == '[') {  // the Linux console's F1 to F5: "ESC [ [ A"
    if (in.size() <= k + 1) return kNeedMore;
    const std::uint8_t final = byteAt(in, k + 1);
    if (final >= 'A' && final <= 'E')
      pushScan(keys, static_cast<std::uint8_t>(scan::kF1 + final - 'A'));
    return {k + 2};
  }
  while (k < in.size() && byteAt(in, k) >= 0x30 && byteAt(in, k) <= 0x3F) ++k;
  const std::size_t paramsEnd = k;
  // rxvt ends Shift-modified keys with "$", which ECMA-48 counts as an
  // intermediate byte; taken as a final here.
  while (k < in.size() && byteAt(in, k) >= 0x20 && byteAt(in, k) <= 0x2F && in[k] != '$') ++k;
  if (k > kMaxPending) return {k, false, Skipping::kSequenceTail};
  if (k >= in.size()) return kNeedMore;
  const std::uint8_t final = byteAt(in, k);
  if (final != '$' && (final < 0x40 || final > 0x7E)) return {k};  // broken: dropped
  const std::string_view params = in.substr(introducer, paramsEnd - introducer);
  const bool plain = k == paramsEnd;
  if (final == 'M' && params.empty() && plain) {  // X10 mouse report: three bytes follow
    return in.size() < k + 4 ? kNeedMore : Step{k + 4};
  }
  const auto first = firstParameter(params);
  if (first && plain) {
    std::optional<std::uint8_t> code;
    if (final == '~' || final == '^' || final == '@' || final == '$') {
      code = tildeScan(*first);
    } else if (*first == 1) {
      code = letterScan(final);
    }
    if (code) pushScan(keys, *code);
  }
  return {k + 1};
}

// "ESC O" or the 8-bit SS3, an introducer of the given length: an optional
// modifier digit, then the final byte.
Step decodeSs3(std::string_view in, std::size_t introducer, Keys& keys) {
  std::size_t k = introducer;
  while (k < in.size() && in[k] >= '0' && in[k] <= '9') ++k;
  if (k > kMaxPending) return {k, false, Skipping::kSequenceTail};
  if (k >= in.size()) return kNeedMore;
  const std::uint8_t final = byteAt(in, k);
  if (final < 0x40 || final > 0x7E) return {k};
  if (const auto code = letterScan(final); code && final != 'Z') {
    pushScan(keys, *code);
  } else if (const auto ch = keypadChar(final)) {
    keys.push_back(*ch);
  }
  return {k + 1};
}

// A character of several bytes; it gives its code page 866 byte, or nothing
// when code page 866 lacks it. A broken character is dropped up to the byte
// that broke it, which is then decoded on its own.
Step decodeCharacter(std::string_view in, Keys* keys) {
  const Utf8Char ch = decodeUtf8(in);
  if (ch.status == Utf8Char::Status::kIncomplete) return kNeedMore;
  if (ch.status == Utf8Char::Status::kComplete && keys != nullptr) {
    if (const auto byte = unicodeToCp866(ch.value); byte && *byte >= 0x80) keys->push_back(*byte);
  }
  return {ch.length};
}

// "ESC P" (DCS) and "ESC X" (SOS) are also Alt+P and Alt+X. A terminal sends
// a string's body right behind its start, a person's next key comes later:
// so they open a string only when a byte other than Esc follows within the
// Esc timeout. Alone, or with an Esc or a C1 control behind (the same Alt
// key repeated, or another key), they are the Alt keys.
std::optional<Step> decodeStringStart(std::string_view in) {
  const std::uint8_t fe = byteAt(in, 1);
  if (fe < kFirstFe || fe > kLastFe) return std::nullopt;
  const auto skipping = stringOpenedBy(static_cast<std::uint8_t>(fe + 0x40));
  if (!skipping) return std::nullopt;
  if (fe == 'P' || fe == 'X') {
    if (in.size() < 3 || (byteAt(in, 2) == kC1Lead && in.size() < 4)) return kNeedMore;
    if (byteAt(in, 2) == kEscByte || c1ControlAt(in, 2)) return std::nullopt;
  }
  return Step{2, false, *skipping};
}

// A C1 control in either 8-bit form acts as its 7-bit form "ESC Fe" does, but
// it is no Alt key: DCS and SOS open their strings at once. The others
// alone, a stray ST among them, give no key.
Step decodeC1Control(std::string_view in, C1Control control, Keys& keys) {
  if (control.code == kCsi) return decodeCsi(in, control.length, keys);
  if (control.code == kSs3) return decodeSs3(in, control.length, keys);
  if (const auto skipping = stringOpenedBy(control.code)) {
    return {control.length, false, *skipping};
  }
  return {control.length};
}

Step decodeEscape(std::string_view in, Keys& keys) {
  if (in.size() < 2) return kNeedMore;
  const std::uint8_t next = byteAt(in, 1);
  if (next == kEscByte) {  // Esc pressed twice: the first is the Esc key
    keys.push_back(kEsc);
    return {1};
  }
  if (next == '[') return decodeCsi(in, 2, keys);
  if (next == 'O') return decodeSs3(in, 2, keys);
  if (const auto start = decodeStringStart(in)) return *start;
  if (const auto code = altScan(next)) {
    pushScan(keys, *code);
    return {2};
  }
  // Alt with a C1 control is no PC key; the control acts on its own.
  if (c1ControlAt(in, 1)) return {1};
  if (next >= 0x80) {  // Alt with a non-ASCII letter: no PC key
    const Step ch = decodeCharacter(in.substr(1), nullptr);
    return ch.incomplete ? ch : Step{1 + ch.length};
  }
  return {2};
}

Step decodeAt(std::string_view in, Keys& keys) {
  const std::uint8_t b = byteAt(in, 0);
  if (b == kEscByte) return decodeEscape(in, keys);
  if (const auto control = c1ControlAt(in, 0)) return decodeC1Control(in, *control, keys);
  if (b >= 0x80) return decodeCharacter(in, &keys);
  if (b == '\r' || b == '\n') {
    keys.push_back(kEnter);
  } else if (b == kDel || b == kBackspace) {
    keys.push_back(kBackspace);
  } else if (b != 0) {  // a 0 would pose as the start of a two-result key
    keys.push_back(b);
  }
  return {1};
}

// Inside a string: its bytes are dropped up to its end, ST in any form (or
// BEL). An Esc that does not begin ST ends it too, and is decoded with the
// key it begins: no string holds an Esc, so one cut short gives back the keys
// behind it at their first Esc. Before another Esc it begins nothing (that
// one may be the Esc key). Nor does a string hold any other C1 control, which
// ends it in the same way. It is read a character at a time, so that a byte
// of a letter in it is not taken for a control; an Esc or a character that
// the input ends in is kept for the bytes to come.
Step skipString(std::string_view in, Skipping skipping) {
  std::size_t at = 0;
  while (at < in.size()) {
    const std::uint8_t b = byteAt(in, at);
    if (b == kBel && skipping == Skipping::kStringToBelOrSt) return {at + 1};
    if (b == kEscByte) {
      if (at + 1 == in.size()) break;
      const std::uint8_t next = byteAt(in, at + 1);
      if (next == '\\') return {at + 2};
      return {next == kEscByte ? at + 1 : at};
    }
    if (b < 0x80) {
      ++at;
      continue;
    }
    if (const auto control = c1ControlAt(in, at)) {
      return {control->code == kSt ? at + control->length : at};
    }
    const Utf8Char ch = decodeUtf8(in.substr(at));
    if (ch.status == Utf8Char::Status::kIncomplete) break;
    at += ch.length;  // a character, or the broken bytes of one
  }
  return at == 0 ? kNeedMore : Step{at, false, skipping};
}

// The rest of an overlong sequence: parameter and intermediate bytes up to
// the final byte, which ends it; any other byte ends it and is decoded.
Step skipSequenceTail(std::string_view in) {
  std::size_t k = 0;
  while (k < in.size() && byteAt(in, k) >= 0x20 && byteAt(in, k) <= 0x3F) ++k;
  if (k == in.size()) return {k, false, Skipping::kSequenceTail};
  const bool final = byteAt(in, k) >= 0x40 && byteAt(in, k) <= 0x7E;
  return {final ? k + 1 : k};
}

Step skip(std::string_view in, Skipping skipping) {
  return skipping == Skipping::kSequenceTail ? skipSequenceTail(in) : skipString(in, skipping);
}

// What an unfinished sequence means once no more bytes came: an Esc on its
// own is the Esc key, "ESC O", "ESC P" and "ESC X" are Alt keys, anything
// else is dropped.
std::size_t resolveUnfinished(std::string_view rest, Keys& keys) {
  if (rest.size() == 1 && byteAt(rest, 0) == kEscByte) {
    keys.push_back(kEsc);
    return 1;
  }
  if (rest.size() == 2 && byteAt(rest, 0) == kEscByte) {
    if (const auto code = altScan(byteAt(rest, 1))) pushScan(keys, *code);
  }
  return rest.size();
}

}  // namespace

KeyDecoder::Keys KeyDecoder::feed(std::string_view bytes, Time now) {
  Keys keys = expire(now);
  if (bytes.empty()) return keys;
  lastByte_ = now;
  for (std::size_t at = 0; at < bytes.size(); at += kSlice) {
    pending_.append(bytes.substr(at, kSlice));
    decode(false, keys);
  }
  return keys;
}

KeyDecoder::Keys KeyDecoder::expire(Time now) {
  Keys keys;
  if (skipping_ != Skipping::kNothing) {
    if (now - lastByte_ >= kStringTimeout) {
      // What is left can only be an Esc that may have begun ST, or the
      // start of a character (0xC2 may have begun ST too): dropped too.
      pending_.clear();
      skipping_ = Skipping::kNothing;
    }
  } else if (!pending_.empty() && now - lastByte_ >= kTimeout) {
    decode(true, keys);
  }
  return keys;
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const {
  if (skipping_ != Skipping::kNothing) return lastByte_ + kStringTimeout;
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + kTimeout;
}

void KeyDecoder::decode(bool timedOut, Keys& keys) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(at);
    const bool skipping = skipping_ != Skipping::kNothing;
    const Step step = skipping ? skip(rest, skipping_) : decodeAt(rest, keys);
    if (!step.incomplete) {
      at += step.length;
      skipping_ = step.next;
    } else if (timedOut) {
      at += resolveUnfinished(rest, keys);
    } else {
      break;
    }
  }
  pending_.erase(0, at);
}

}  // namespace dm
