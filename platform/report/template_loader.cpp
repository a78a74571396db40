#include "platform/report/template_loader.h"

#include <nlohmann/json.hpp>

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

std::string SaveTemplateText(const Template& report_template) {
  return TemplateToJson(report_template).dump(2) + "\n";
}

std::string SaveTemplateBinary(const Template& report_template) {
  return EncodeBinaryTemplate(TemplateToJson(report_template));
}

}  // namespace kavrelin::engine
