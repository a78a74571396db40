/*
 * Does decimal arithmetic digit by digit on text, the way it is done on paper. Parse and the
 * integer constructor build a number; the operations leave their operands alone and return new
 * ones. They pad both numbers to the same scale, work on the magnitudes and settle the sign
 * afterwards. Freshly made digits go through Normalise before they are returned, and the other
 * methods count on the form it leaves. ToString rounds first and only then places the point.
 */
#include "platform/report/decimal.h"

#include <algorithm>
#include <cstdlib>

namespace kavrelin::engine {
namespace {

// Bounds the zeros an exponent can make Parse append: "1E400" is read, "1E401" gives no value.
constexpr int kMaxExponent = 400;

bool IsDigit(char letter) { return letter >= '0' && letter <= '9'; }

// Both texts padded with trailing zeros to the same number of fraction
// digits, so that they line up digit for digit.
std::string Padded(const std::string& digits, int scale, int target_scale) {
  // target_scale must not be below scale, since a negative difference would become a huge count.
  // 0.5 at scale 2 goes from "5" to "50", but 0.05 stays "5": places on the left are not filled
  // here.
  return digits + std::string(static_cast<std::size_t>(target_scale - scale), '0');
}

// Adds one to a text of digits ("" counts as zero).
std::string Incremented(std::string digits) {
  // A 9 turns to 0 and carries left, so "129" becomes "130". When the loop runs out of digits, the
  // carry becomes a new leading 1: "99" gives "100" and "" gives "1".
  std::size_t index = digits.size();
  while (index > 0) {
    --index;
    if (digits[index] != '9') {
      ++digits[index];
      return digits;
    }
    digits[index] = '0';
  }
  digits.insert(digits.begin(), '1');
  return digits;
}

}  // namespace

Decimal::Decimal(long long value) {
  negative_ = value < 0;
  // The magnitude as unsigned, so the smallest long long has one too.
  unsigned long long magnitude = negative_ ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  while (magnitude > 0) {
    digits_.insert(digits_.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  Normalise();
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  Decimal result;
  std::size_t index = 0;
  if (index < text.size() && (text[index] == '-' || text[index] == '+'))
    result.negative_ = text[index++] == '-';
  std::string digits;
  int fraction_digits = 0;
  bool seen_point = false;
  for (; index < text.size(); ++index) {
    if (IsDigit(text[index])) {
      digits += text[index];
      if (seen_point) ++fraction_digits;
    } else if (text[index] == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, "." and a lone sign do
  // not.
  if (digits.empty()) return std::nullopt;
  int exponent = 0;
  if (index < text.size() && (text[index] == 'e' || text[index] == 'E')) {
    ++index;
    bool exponent_negative = false;
    if (index < text.size() && (text[index] == '-' || text[index] == '+'))
      exponent_negative = text[index++] == '-';
    const std::size_t exponent_start = index;
    for (; index < text.size() && IsDigit(text[index]); ++index) {
      exponent = exponent * 10 + (text[index] - '0');
      // Tested after each digit, so a long exponent is refused before the int can overflow.
      if (exponent > kMaxExponent) return std::nullopt;
    }
    if (index == exponent_start) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  // Whatever stopped the scan is still unread here, so "1,5" and "1.2.3" give no value.
  if (index != text.size()) return std::nullopt;
  // The exponent moves the point. "1.5E+3" has digits 15 and scale 1 - 3 = -2, so two zeros are
  // appended for 1500 at scale 0; "5E-2" simply gets scale 2. scale_ must not stay negative, as
  // the padding and ToString use it as a count.
  result.scale_ = fraction_digits - exponent;
  if (result.scale_ < 0) {
    digits += std::string(static_cast<std::size_t>(-result.scale_), '0');
    result.scale_ = 0;
  }
  result.digits_ = std::move(digits);
  result.Normalise();
  return result;
}

// Gives equal values one form: 1.50 becomes digits "15" at scale 1. Trailing zeros go only while
// they lie after the point, so 100 keeps its own. Zero loses its sign and scale, because IsZero
// looks for empty digits and Compare would put a negative zero below a plain one.
void Decimal::Normalise() {
  const std::size_t first = digits_.find_first_not_of('0');
  digits_.erase(0, first == std::string::npos ? digits_.size() : first);
  while (scale_ > 0 && !digits_.empty() && digits_.back() == '0') {
    digits_.pop_back();
    --scale_;
  }
  if (digits_.empty()) {
    negative_ = false;
    scale_ = 0;
  }
}

int Decimal::CompareMagnitude(const Decimal& left, const Decimal& right) {
  const int scale = std::max(left.scale_, right.scale_);
  const std::string a = Padded(left.digits_, left.scale_, scale);
  const std::string b = Padded(right.digits_, right.scale_, scale);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int Decimal::Compare(const Decimal& left, const Decimal& right) {
  if (left.negative_ != right.negative_) return left.negative_ ? -1 : 1;
  const int magnitude = CompareMagnitude(left, right);
  // Between two negatives the larger magnitude is the smaller number: for -3 and -2 the 1 becomes
  // -1.
  return left.negative_ ? -magnitude : magnitude;
}

Decimal Decimal::AddMagnitudes(const Decimal& left, const Decimal& right) {
  Decimal result;
  result.scale_ = std::max(left.scale_, right.scale_);
  std::string a = Padded(left.digits_, left.scale_, result.scale_);
  std::string b = Padded(right.digits_, right.scale_, result.scale_);
  // The longer text must be in a, or the count of zeros put before b would wrap round. 9.5 + 0.75
  // lines up as "950" and "075", and the last carry makes "1025" at scale 2, which is 10.25.
  if (a.size() < b.size()) std::swap(a, b);
  b.insert(0, a.size() - b.size(), '0');
  std::string sum(a.size(), '0');
  int carry = 0;
  for (std::size_t index = a.size(); index-- > 0;) {
    const int digit = (a[index] - '0') + (b[index] - '0') + carry;
    sum[index] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  if (carry) sum.insert(sum.begin(), '1');
  result.digits_ = std::move(sum);
  result.Normalise();
  return result;
}

Decimal Decimal::SubtractMagnitudes(const Decimal& larger, const Decimal& smaller) {
  Decimal result;
  result.scale_ = std::max(larger.scale_, smaller.scale_);
  const std::string a = Padded(larger.digits_, larger.scale_, result.scale_);
  std::string b = Padded(smaller.digits_, smaller.scale_, result.scale_);
  b.insert(0, a.size() - b.size(), '0');
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (std::size_t index = a.size(); index-- > 0;) {
    // A digit that falls below zero takes ten from the place on its left. 1.2 - 0.05 runs as "120"
    // less "005" and gives "115" at scale 2.
    int digit = (a[index] - '0') - (b[index] - '0') - borrow;
    borrow = digit < 0 ? 1 : 0;
    if (digit < 0) digit += 10;
    difference[index] = static_cast<char>('0' + digit);
  }
  result.digits_ = std::move(difference);
  result.Normalise();
  return result;
}

Decimal Decimal::operator+(const Decimal& other) const {
  if (negative_ == other.negative_) {
    Decimal sum = AddMagnitudes(*this, other);
    sum.negative_ = negative_ && !sum.IsZero();
    return sum;
  }
  // With different signs the magnitudes are subtracted and the larger one gives the sign: 2 + -5
  // is worked as 5 - 2 and made negative. 5 + -5 is zero and gets no sign.
  const bool this_larger = CompareMagnitude(*this, other) >= 0;
  Decimal difference =
      this_larger ? SubtractMagnitudes(*this, other) : SubtractMagnitudes(other, *this);
  difference.negative_ = (this_larger ? negative_ : other.negative_) && !difference.IsZero();
  return difference;
}

// Long division: 10 by 4 with two decimals divides "1000", gets "0250" at scale 2 and ends as 2.5.
// The added digits come on top of the number's own scale, so 1.25 by 2 with one decimal gives
// 0.625. The last remainder is dropped. A divisor of zero or less gives zero; decimals must not be
// negative, being a count of zeros.
Decimal Decimal::DividedBy(long long divisor, int decimals) const {
  Decimal result;
  if (divisor <= 0 || IsZero()) return result;
  const std::string dividend = digits_ + std::string(static_cast<std::size_t>(decimals), '0');
  const auto divide_by = static_cast<unsigned long long>(divisor);
  std::string quotient;
  unsigned long long remainder = 0;
  for (char digit : dividend) {
    remainder = remainder * 10 + static_cast<unsigned long long>(digit - '0');
    quotient += static_cast<char>('0' + remainder / divide_by);
    remainder %= divide_by;
  }
  result.digits_ = std::move(quotient);
  result.scale_ = scale_ + decimals;
  result.negative_ = negative_;
  result.Normalise();
  return result;
}

Decimal Decimal::Rounded(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (scale_ <= decimals) return *this;
  const auto cut = static_cast<std::size_t>(scale_ - decimals);
  Decimal result;
  result.negative_ = negative_;
  result.scale_ = decimals;
  // The first digit cut off decides alone. 0.05 to one decimal cuts the 5, leaves "" and
  // increments it to 0.1. To no decimals it has fewer digits than the cut, so the first place lost
  // is an unwritten 0 and the result is zero.
  const bool round_up = digits_.size() >= cut && digits_[digits_.size() - cut] >= '5';
  result.digits_ = digits_.size() > cut ? digits_.substr(0, digits_.size() - cut) : "";
  if (round_up) result.digits_ = Incremented(result.digits_);
  result.Normalise();
  return result;
}

std::string Decimal::ToString(int decimals) const {
  const Decimal value = decimals >= 0 ? Rounded(decimals) : *this;
  const int shown = decimals >= 0 ? decimals : value.scale_;
  std::string digits = Padded(value.digits_, value.scale_, shown);
  const auto fraction_size = static_cast<std::size_t>(shown);
  // Ensures a digit before the point: "5" with two fraction digits becomes "005" and prints as
  // 0.05.
  if (digits.size() <= fraction_size) digits.insert(0, fraction_size - digits.size() + 1, '0');
  const std::size_t integer_size = digits.size() - fraction_size;
  std::string text;
  // The sign is read after rounding, so -0.004 with two decimals prints "0.00" without a minus.
  if (value.negative_) text.push_back('-');
  text.append(digits, 0, integer_size);
  if (fraction_size > 0) {
    text.push_back('.');
    text.append(digits, integer_size, fraction_size);
  }
  return text;
}

}  // namespace kavrelin::engine
