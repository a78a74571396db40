#include "platform/report/template_loader.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/report/template_cbor.h"
#include "platform/report/template_error.h"
#include "platform/report/template_json.h"
#include "platform/sys/utf8.h"

namespace kavrelin::engine {
namespace {

using nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<json>;

// Builds the tree as nlohmann's own parser does, but stops at a nesting
// depth and refuses byte strings and text that is not UTF-8 (CBOR does not
// check it), so nothing deep or odd reaches the checks.
class LimitedSax {
 public:
  // The false keeps the DOM builder from throwing on its own errors: it returns false instead,
  // which stops the parse like the refusals below.
  explicit LimitedSax(json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const std::string& text) {
    return dom_.number_float(value, text);
  }
  bool string(std::string& value) { return Utf8(value) && dom_.string(value); }
  bool binary(json::binary_t&) { return Refuse("a byte string is not allowed"); }
  bool start_object(std::size_t size) { return Enter() && dom_.start_object(size); }
  bool key(std::string& value) { return Utf8(value) && dom_.key(value); }
  bool end_object() { return Leave() && dom_.end_object(); }
  bool start_array(std::size_t size) { return Enter() && dom_.start_array(size); }
  bool end_array() { return Leave() && dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& error) {
    error_ = SyntaxError{position, last_token, error.what()};
    return false;
  }

  // The parser's own fault, where it met one.
  struct SyntaxError {
    std::size_t position = 0;  // the bytes read, up to the end of last_token
    std::string last_token;
    std::string message;
  };
  const std::optional<SyntaxError>& Error() const { return error_; }
  // A fault of what was read (depth, text, byte strings); empty otherwise.
  const std::string& Refusal() const { return refusal_; }

 private:
  bool Enter() {
    return ++depth_ <= kMaxTreeDepth ||
           Refuse("nested deeper than " + std::to_string(kMaxTreeDepth) + " levels");
  }
  bool Leave() {
    --depth_;
    return true;
  }
  bool Utf8(const std::string& value) {
    return sys::IsValidUtf8(value) || Refuse("a text is not UTF-8");
  }
  bool Refuse(std::string reason) {
    refusal_ = std::move(reason);
    return false;
  }

  DomParser dom_;
  int depth_ = 0;
  std::optional<SyntaxError> error_;
  std::string refusal_;
};

// The parser's reason without its own prefix and place: "syntax error while
// parsing object - unexpected string literal; expected '}'".
std::string ParserReason(const std::string& message) {
  std::string reason = message;
  const std::size_t place = reason.find("parse error");
  if (place != std::string::npos) {
    const std::size_t colon = reason.find(": ", place);
    if (colon != std::string::npos) reason.erase(0, colon + 2);
  }
  // The text since the last string or number: the place says more.
  const std::size_t last_read = reason.find("; last read: '");
  if (last_read != std::string::npos) {
    const std::size_t expected = reason.find("'; expected ", last_read);
    reason.erase(last_read,
                 expected == std::string::npos ? std::string::npos : expected + 1 - last_read);
  }
  // After a member or an element, a comma may come as well as the end.
  for (const auto& [context, expected, both] :
       {std::tuple{"while parsing object -", "; expected '}'", "; expected ',' or '}'"},
        std::tuple{"while parsing array -", "; expected ']'", "; expected ',' or ']'"}}) {
    const std::size_t at = reason.find(expected);
    if (reason.find(context) != std::string::npos && at != std::string::npos &&
        at + std::char_traits<char>::length(expected) == reason.size()) {
      reason.replace(at, std::string::npos, both);
    }
  }
  return reason;
}

bool InWord(char letter) {
  return std::isalnum(static_cast<unsigned char>(letter)) != 0 || letter == '-' || letter == '+' ||
         letter == '.';
}

// Where the token the parser stopped at begins. `position` counts the bytes
// read, up to the token's last; `last_token` is the parser's text since the
// start of the last string or number, which may hold several tokens.
std::size_t TokenStart(std::string_view text, std::size_t position, const std::string& last_token,
                       const std::string& reason) {
  if (position > text.size()) return text.size();  // the end of the input
  std::size_t start = position == 0 ? 0 : position - 1;
  if (reason.find("string literal") != std::string::npos && last_token.size() >= 2 &&
      last_token.front() == '"' && last_token.back() == '"' && last_token.size() <= position) {
    return position - last_token.size();
  }
  // A misspelt literal ends at the first letter that does not fit it.
  if (!InWord(text[start]) && reason.find("invalid literal") != std::string::npos && start > 0 &&
      InWord(text[start - 1])) {
    --start;
  }
  while (start > 0 && InWord(text[start]) && InWord(text[start - 1])) --start;
  return start;
}

// "line 3, column 5", columns counted in characters.
std::string LineAndColumn(std::string_view text, std::size_t start) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t index = 0; index < start; ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

json ParseTree(std::string_view bytes) {
  json tree;
  LimitedSax sax(tree);
  bool parsed = false;
  const bool binary = HasBinaryTemplateMagic(bytes);
  std::string_view read = bytes;
  try {
    if (binary) {
      read = BinaryTemplatePayload(bytes);
      CheckBinaryTemplateItems(read);
      parsed = json::sax_parse(read.begin(), read.end(), &sax, json::input_format_t::cbor, true);
    } else {
      parsed = json::sax_parse(read.begin(), read.end(), &sax, json::input_format_t::json, true);
    }
  } catch (const TemplateFormatError&) {
    throw;
  } catch (const std::exception& error) {
    throw TemplateFormatError(std::string("cannot parse: ") + error.what());
  }
  if (parsed) return tree;
  if (!sax.Refusal().empty()) throw TemplateFormatError("cannot parse: " + sax.Refusal());
  if (const auto& error = sax.Error()) {
    const std::string reason = ParserReason(error->message);
    // The binary form's place is the offset of the byte the parser stopped
    // at, header included, as a dump of the stored bytes shows it.
    const std::string place =
        binary ? "at byte " + std::to_string(kBinaryTemplateHeaderSize + error->position -
                                             (error->position > 0 ? 1 : 0))
               : LineAndColumn(read, TokenStart(read, error->position, error->last_token, reason));
    throw TemplateFormatError("cannot parse: " + place + ": " + reason);
  }
  throw TemplateFormatError("cannot parse: malformed or truncated");
}

}  // namespace

Template LoadTemplate(std::string_view bytes) {
  if (bytes.empty()) throw TemplateFormatError("the template is empty");
  if (bytes.size() > kMaxTemplateBytes)
    throw TemplateFormatError("the template is larger than 8 MiB");
  return TemplateFromJson(ParseTree(bytes));
}

std::shared_ptr<const Template> LoadSharedTemplate(std::string_view bytes) {
  struct Entry {
    std::string bytes;
    std::shared_ptr<const Template> loaded;
  };
  static std::mutex mutex;
  static auto* cache = new std::list<Entry>();  // most recent first; never destroyed
  static std::size_t cached_bytes = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = std::find_if(cache->begin(), cache->end(),
                                    [bytes](const Entry& entry) { return entry.bytes == bytes; });
    if (found != cache->end()) {
      // Splicing moves the node without copying the entry and keeps the least recently used one at
      // the back.
      cache->splice(cache->begin(), *cache, found);
      return found->loaded;
    }
  }
  // Parsed outside the lock: a large template takes a while.
  auto loaded = std::make_shared<const Template>(LoadTemplate(bytes));
  const std::lock_guard<std::mutex> lock(mutex);
  cache->push_front(Entry{std::string(bytes), loaded});
  cached_bytes += bytes.size();
  // cached_bytes counts the stored keys, not the parsed trees. A loaded template has at most 8
  // MiB, under the 16 MiB budget, so the entry just added stays and the list can't run empty. With
  // three of 8 MiB, 24 exceeds 16 and the oldest goes; callers still holding it keep it alive
  // through their shared_ptr.
  while (cache->size() > kCachedTemplates || cached_bytes > kCachedTemplateBytes) {
    cached_bytes -= cache->back().bytes.size();
    cache->pop_back();
  }
  return loaded;
}

std::string SaveTemplateText(const Template& report_template) {
  return TemplateToJson(report_template).dump(2) + "\n";
}

std::string SaveTemplateBinary(const Template& report_template) {
  return EncodeBinaryTemplate(TemplateToJson(report_template));
}

}  // namespace kavrelin::engine
