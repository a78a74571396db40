// Decimal: an exact decimal number for report arithmetic. Field values come
// as text ("1234.50", "-3", "1.5E+3"); totals and averages of them are kept
// in decimal digits, so a sum of amounts is exact where binary floating
// point would drift (0.1 + 0.2 is 0.3 here). Digits are kept as text, so
// there is no overflow; exponents are limited to keep numbers small.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrelin::engine {

class Decimal {
 public:
  Decimal() = default;  // zero
  explicit Decimal(long long value);

  // The number a text holds: an optional sign, digits with an optional
  // decimal point ('.'), an optional exponent (e or E); blanks around are
  // ignored. Anything else, or an exponent beyond +-400, gives no value.
  static std::optional<Decimal> Parse(std::string_view text);

  bool IsZero() const { return digits_.empty(); }
  bool Negative() const { return negative_; }

  Decimal operator+(const Decimal& other) const;
  // This number divided by a positive divisor, cut (towards zero) after
  // decimals digits. Rounding to fewer digits afterwards is then still
  // exact for halves away from zero, the rule display formats use.
  Decimal DividedBy(long long divisor, int decimals) const;
  // Rounded to decimals digits after the point, halves away from zero.
  Decimal Rounded(int decimals) const;

  // -1, 0 or 1.
  static int Compare(const Decimal& left, const Decimal& right);
  bool operator==(const Decimal& other) const { return Compare(*this, other) == 0; }

  // Plain notation: "-1234.5", "0", "0.05"; with decimals >= 0, exactly that
  // many digits after the point (rounded as Rounded does).
  std::string ToString(int decimals = -1) const;

 private:
  void Normalise();
  static int CompareMagnitude(const Decimal& left, const Decimal& right);
  static Decimal AddMagnitudes(const Decimal& left, const Decimal& right);
  static Decimal SubtractMagnitudes(const Decimal& larger, const Decimal& smaller);

  bool negative_ = false;
  std::string digits_;  // the magnitude's digits without leading zeros; "" is zero
  int scale_ = 0;       // digits of digits_ that lie after the point
};

}  // namespace kavrelin::engine
