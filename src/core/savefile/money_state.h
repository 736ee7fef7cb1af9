// What the money editor remembers for the run.
#pragma once

#include <cstdint>
#include <limits>

namespace dm {

// Where the money field is, as far as the searches know.
class MoneyField {
 public:
  enum class State { kNotSearched, kNotFound, kFound };

  MoneyField() = default;
  static MoneyField notFound() { return MoneyField(State::kNotFound, 0); }
  static MoneyField foundAt(std::int64_t position) { return MoneyField(State::kFound, position); }

  State state() const { return state_; }
  bool found() const { return state_ == State::kFound; }
  std::int64_t position() const { return position_; }  // 0 unless found

  bool operator==(const MoneyField&) const = default;

 private:
  MoneyField(State state, std::int64_t position) : state_(state), position_(position) {}

  State state_ = State::kNotSearched;
  std::int64_t position_ = 0;
};

// Any 32-bit value is a balance the save can hold, a negative one included.
inline constexpr std::int32_t kLowestBalance = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kHighestBalance = std::numeric_limits<std::int32_t>::max();

struct MoneyState {
  MoneyField field;
  std::int32_t typedBalance = 0;   // the balance the player typed last
  std::int32_t storedBalance = 0;  // the balance as stored at the field, last read or written

  bool operator==(const MoneyState&) const = default;
};

}  // namespace dm
