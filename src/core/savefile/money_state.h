// What the money editor remembers for the run.
#pragma once

#include <cstdint>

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

struct MoneyState {
  MoneyField field;
  std::int32_t typedBalance = 0;   // the balance the player typed last
  std::int32_t storedBalance = 0;  // the balance as stored at the field, last read or written

  bool operator==(const MoneyState&) const = default;
};

}  // namespace dm
