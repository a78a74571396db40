/*
 * Turns stored bytes into a checked Template and back into either stored form. Loading refuses
 * empty or oversized input, sends the JSON or CBOR events through one filter into a json tree, and
 * only then hands that tree to TemplateFromJson. The shared loader puts a process-wide cache in
 * front of this path, guarded by one mutex and ordered by last use. Saving goes through
 * TemplateToJson for both forms.
 */
#include "platform/report/template_loader.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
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
  bool string(std::string& value) { return sys::IsValidUtf8(value) && dom_.string(value); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t size) { return Enter() && dom_.start_object(size); }
  bool key(std::string& value) { return sys::IsValidUtf8(value) && dom_.key(value); }
  bool end_object() { return Leave() && dom_.end_object(); }
  bool start_array(std::size_t size) { return Enter() && dom_.start_array(size); }
  bool end_array() { return Leave() && dom_.end_array(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Counts open objects and arrays together: the 64th nested container is accepted, the 65th ends
  // the parse before the builder sees it. Without the matching Leave, siblings would add up as
  // depth.
  bool Enter() { return ++depth_ <= kMaxTreeDepth; }
  bool Leave() {
    --depth_;
    return true;
  }

  DomParser dom_;
  int depth_ = 0;
};

json ParseTree(std::string_view bytes) {
  json tree;
  LimitedSax sax(tree);
  bool parsed = false;
  try {
    if (HasBinaryTemplateMagic(bytes)) {
      const std::string_view payload = BinaryTemplatePayload(bytes);
      // The final true makes the parser demand the end of input, so bytes left over after one
      // whole document fail the load.
      parsed =
          json::sax_parse(payload.begin(), payload.end(), &sax, json::input_format_t::cbor, true);
    } else {
      parsed = json::sax_parse(bytes.begin(), bytes.end(), &sax, json::input_format_t::json, true);
    }
  } catch (const TemplateFormatError&) {
    throw;
  } catch (const std::exception& error) {
    throw TemplateFormatError(std::string("cannot parse: ") + error.what());
  }
  if (!parsed) throw TemplateFormatError("cannot parse: malformed, truncated or nested too deeply");
  return tree;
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
