#include "platform/report/template_cbor.h"

#include <vector>

#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"

namespace kavrelin::engine {
namespace {

// An open container of the walk: an array or map (its items still to come,
// or until a break when indefinite), a tag (one item), or the chunks of an
// indefinite-length string (definite strings of its own type, to a break).
struct OpenItem {
  std::uint64_t remaining = 0;
  bool indefinite = false;
  bool chunks = false;
  std::uint8_t major = 0;
};

constexpr std::uint8_t kBreak = 0xFF;
constexpr std::uint8_t kIndefinite = 31;

// As the parser's own errors say it: the place is the offset of the item's
// head in the stored bytes, header included.
[[noreturn]] void Refuse(const char* why, std::size_t item) {
  throw TemplateFormatError("cannot parse: at byte " +
                            std::to_string(kBinaryTemplateHeaderSize + item) + ": " + why);
}

// The argument of an item's head (info 0-23 itself, 24-27 one to eight bytes
// after it), moving `at` past them; false for a malformed or cut head.
bool Argument(std::string_view payload, std::size_t& at, std::uint8_t info, std::uint64_t& value) {
  value = info;
  if (info < 24) return true;
  if (info > 27) return false;
  const std::size_t bytes = std::size_t{1} << (info - 24);
  if (payload.size() - at < bytes) return false;
  value = 0;
  for (std::size_t index = 0; index < bytes; ++index)
    value = (value << 8) | static_cast<std::uint8_t>(payload[at++]);
  return true;
}

// Reads the head at `at` (the parent's count already taken) and opens a
// container for it where it has one. False where the bytes are malformed or
// cut short: the CBOR reader then says so, in its own words and place.
bool ReadItem(std::string_view payload, std::size_t& at, std::vector<OpenItem>& open) {
  const std::size_t item = at;
  const auto head = static_cast<std::uint8_t>(payload[at++]);
  const auto major = static_cast<std::uint8_t>(head >> 5);
  const auto info = static_cast<std::uint8_t>(head & 31);
  if (!open.empty() && open.back().chunks && (major != open.back().major || info == kIndefinite))
    Refuse("a chunk of an indefinite-length string is not a definite string of its type", item);
  if (info == kIndefinite) {
    if (major < 2 || major > 5) return false;
    open.push_back(OpenItem{0, true, major == 2 || major == 3, major});
    return true;
  }
  std::uint64_t argument = 0;
  if (!Argument(payload, at, info, argument)) return false;
  const std::uint64_t left = payload.size() - at;
  if (major == 2 || major == 3) {
    if (argument > left) return false;
    at += static_cast<std::size_t>(argument);
  } else if (major == 4 || major == 5) {
    // Every item takes a byte at least, so a count beyond the bytes left is cut.
    if (argument > left || (major == 5 && argument > left / 2)) return false;
    if (argument > 0)
      open.push_back(OpenItem{major == 5 ? argument * 2 : argument, false, false, major});
  } else if (major == 6) {
    open.push_back(OpenItem{1, false, false, major});
  }
  return true;
}

}  // namespace

void CheckBinaryTemplateItems(std::string_view payload) {
  std::vector<OpenItem> open;
  std::size_t at = 0;
  bool started = false;
  for (;;) {
    while (!open.empty() && !open.back().indefinite && open.back().remaining == 0) open.pop_back();
    if ((open.empty() && started) || at >= payload.size()) return;
    started = true;
    if (static_cast<std::uint8_t>(payload[at]) == kBreak) {
      if (open.empty() || !open.back().indefinite) return;
      ++at;
      open.pop_back();
      continue;
    }
    if (!open.empty() && !open.back().indefinite) --open.back().remaining;
    const std::size_t item = at;
    if (!ReadItem(payload, at, open)) return;
    if (open.size() > static_cast<std::size_t>(kMaxTreeDepth)) Refuse("nested too deeply", item);
  }
}

bool HasBinaryTemplateMagic(std::string_view bytes) {
  return bytes.substr(0, kBinaryTemplateMagic.size()) == kBinaryTemplateMagic;
}

// The magic is not checked here, so callers test HasBinaryTemplateMagic first. The result points
// into bytes, which must outlive it.
std::string_view BinaryTemplatePayload(std::string_view bytes) {
  if (bytes.size() < kBinaryTemplateHeaderSize)
    throw TemplateFormatError("binary template: header truncated");
  if (static_cast<std::uint8_t>(bytes[4]) != kBinaryTemplateVersion)
    throw TemplateFormatError("binary template: unknown version");
  // Built from the highest byte down: stored bytes 01 02 00 00 give 0x0201, which is 513.
  std::uint32_t length = 0;
  for (int index = 3; index >= 0; --index)
    length = (length << 8) | static_cast<std::uint8_t>(bytes[5 + static_cast<std::size_t>(index)]);
  if (length != bytes.size() - kBinaryTemplateHeaderSize)
    throw TemplateFormatError("binary template: the stored length does not match the data");
  return bytes.substr(kBinaryTemplateHeaderSize);
}

std::string EncodeBinaryTemplate(const nlohmann::json& tree) {
  const std::vector<std::uint8_t> payload = nlohmann::json::to_cbor(tree);
  std::string bytes(kBinaryTemplateMagic);
  bytes += static_cast<char>(kBinaryTemplateVersion);
  auto length = static_cast<std::uint32_t>(payload.size());
  for (int index = 0; index < 4; ++index) {
    bytes += static_cast<char>(length & 0xFFu);
    length >>= 8;
  }
  bytes.append(payload.begin(), payload.end());
  return bytes;
}

}  // namespace kavrelin::engine
