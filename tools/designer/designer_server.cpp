/*
 * Binds a loopback port in the constructor and registers the handlers there, so the address with
 * its token can be printed before Serve starts to answer. A request first passes the pre-routing
 * checks, which either answer it themselves or let it go on to a route. Page files and fonts are
 * answered without the document, while the API routes take document_lock_ and hand over to one
 * DesignerDocument method. An exception thrown by a route becomes a 500 with a JSON error.
 */
#include "tools/designer/designer_server.h"

#include <httplib.h>

#include <stdexcept>
#include <string_view>

#include "platform/render/font_files.h"
#include "platform/render/font_service.h"
#include "platform/report/template_loader.h"
#include "platform/sys/file_text.h"
#include "tools/designer/designer_document.h"
#include "tools/designer/designer_platform.h"
#include "tools/designer/page_files.h"

namespace kavrelin::tools {
namespace {

using nlohmann::json;

constexpr const char* kLoopback = "127.0.0.1";
constexpr int kWorkers = 4;  // a browser opens a few connections at once
constexpr const char* kJson = "application/json";

// Compares the whole of both, whatever the first difference, so the time a
// refusal takes says nothing of the token.
bool SameSecret(std::string_view given, std::string_view secret) {
  // The lengths are compared first because the loop runs over secret alone: a given text that
  // starts with the whole token and then goes on would otherwise match. Where given is shorter, 1
  // stands in for the missing bytes, so nothing is read past its end.
  unsigned difference = given.size() == secret.size() ? 0U : 1U;
  for (std::size_t index = 0; index < secret.size(); ++index)
    difference |= static_cast<unsigned>(index < given.size() ? given[index] ^ secret[index] : 1);
  return difference == 0;
}

// The value of cookie name in a Cookie header, or empty.
std::string CookieValue(const std::string& header, const std::string& name) {
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    std::string_view pair(header.data() + start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The name must be followed directly by '=': when kavrelin_designer_80 is wanted, the pair
    // kavrelin_designer_8080=x is passed over. The size test comes first so that pair[name.size()]
    // is a valid index.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    start = end + 1;
  }
  return {};
}

// The catalogue's faces by number, as the page's style sheet names them:
// family (Sans, Serif, Sans Mono) times style (regular, bold, italic, both).
constexpr const char* kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
constexpr int kStyles = 4;

void Answer(httplib::Response& response, const DesignerAnswer& answer) {
  response.status = answer.status;
  response.set_content(answer.body.dump(), kJson);
}

}  // namespace

DesignerServer::DesignerServer(DesignerDocument& document, int port)
    : document_(document), server_(std::make_unique<httplib::Server>()), token_(RandomToken()) {
  // Set before the bind below, since that call creates the socket and the options must be on it
  // before it is bound.
  server_->set_socket_options(ListenSocketOptions);
  // Each answer is one small write: sent at once, not held for the next.
  server_->set_tcp_nodelay(true);
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server_->set_payload_max_length(2 * engine::kMaxTemplateBytes);
  // One call returns the port it chose and the other only success or failure; both are brought to
  // a port number, with -1 for failure.
  port_ = port == 0 ? server_->bind_to_any_port(kLoopback)
                    : (server_->bind_to_port(kLoopback, port) ? port : -1);
  if (port_ <= 0)
    throw std::runtime_error("cannot listen on " + std::string(kLoopback) + ":" +
                             std::to_string(port) + " (is the port in use?)");
  // Built from port_, not from the argument, which is 0 when the system chooses. The handlers
  // compare these texts exactly, so localhost with the same port is refused as a Host.
  host_ = std::string(kLoopback) + ":" + std::to_string(port_);
  origin_ = "http://" + host_;
  cookie_ = "kavrelin_designer_" + std::to_string(port_);
  Route();
}

// Defined here, where httplib::Server is a complete type: the header only declares it, and
// unique_ptr needs the whole type to delete it.
DesignerServer::~DesignerServer() = default;

std::string DesignerServer::Address() const { return origin_ + "/?token=" + token_; }

// Blocks the calling thread in the accept loop, so Stop has to come from another thread.
void DesignerServer::Serve() { server_->listen_after_bind(); }

void DesignerServer::Stop() { server_->stop(); }

void DesignerServer::Route() {
  // Nothing the page loads comes from elsewhere, nothing may frame it, and
  // no answer is kept by a cache.
  server_->set_default_headers({
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' "
       "data:; font-src 'self'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
       "form-action 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"},
  });
  // The order matters: host, origin and site are judged before the token, and the token before
  // content type and method, so a caller without it learns nothing of the later rules. Handled
  // ends the request here; Unhandled passes it to the routes.
  server_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        const auto refuse = [&response](int status, const std::string& reason) {
          response.status = status;
          response.set_content(reason + "\n", "text/plain");
          return httplib::Server::HandlerResponse::Handled;
        };
        if (request.get_header_value("Host") != host_)
          return refuse(421, "this designer answers to Host " + host_ + " only");
        if (request.has_header("Origin") && request.get_header_value("Origin") != origin_)
          return refuse(403, "requests from another origin are refused");
        // Browsers send "none" when the user opens an address directly, as with the printed one. A
        // client that leaves the header out goes on to the token check.
        const std::string site = request.get_header_value("Sec-Fetch-Site");
        if (!site.empty() && site != "same-origin" && site != "none")
          return refuse(403, "requests from another site are refused");
        if (request.method == "GET" && request.path == "/" && request.has_param("token")) {
          if (!SameSecret(request.get_param_value("token"), token_))
            return refuse(403, "the token is wrong: open the address the designer printed");
          // The token moves into a cookie and out of the address bar.
          response.set_header("Set-Cookie",
                              cookie_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
          // The redirected request has no token parameter, so it skips this branch and must pass
          // the cookie check below.
          response.set_redirect("/", 303);
          return httplib::Server::HandlerResponse::Handled;
        }
        if (!SameSecret(CookieValue(request.get_header_value("Cookie"), cookie_), token_))
          return refuse(403, "no token: open the address the designer printed");
        // The comparison is exact: application/json with a charset behind it is refused too.
        if (request.method == "POST" && request.get_header_value("Content-Type") != kJson)
          return refuse(415, "the designer's API takes application/json only");
        if (request.method != "GET" && request.method != "POST")
          return refuse(405, "only GET and POST are answered");
        return httplib::Server::HandlerResponse::Unhandled;
      });
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, const std::exception_ptr& error) {
        std::string reason = "the designer failed";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& caught) {
          reason = caught.what();
        } catch (...) {
        }
        response.status = 500;
        response.set_content(json{{"error", reason}}.dump(), kJson);
      });

  server_->Get("/", [](const httplib::Request&, httplib::Response& response) {
    const PageFile* page = FindPageFile("index.html");
    response.set_content(page->bytes.data(), page->bytes.size(), page->content_type.data());
  });
  // The pattern has to match the whole path and allows no slash, digit or second dot, so a request
  // cannot name a folder. content_type.data() is passed as a C string, so the table's content
  // types must end in a null byte.
  server_->Get(R"(/([a-z_]+\.(js|css|html)))", [](const httplib::Request& request,
                                                  httplib::Response& response) {
    const PageFile* file = FindPageFile(request.matches[1].str());
    if (file == nullptr) {
      response.status = 404;
      return;
    }
    response.set_content(file->bytes.data(), file->bytes.size(), file->content_type.data());
  });
  // Two digits at most, so std::stoi cannot overflow; numbers from 12 to 99 get the 404 below.
  server_->Get(
      R"(/font/(\d{1,2}))", [](const httplib::Request& request, httplib::Response& response) {
        const int face = std::stoi(request.matches[1].str());
        if (face >= static_cast<int>(std::size(kFamilies)) * kStyles) {
          response.status = 404;
          return;
        }
        render::Font font;
        font.family = kFamilies[face / kStyles];
        // The remainder's lowest bit is bold and the next one italic. Face 7 gives 7 / 4 = 1,
        // DejaVu Serif, and 7 % 4 = 3, bold and italic.
        font.bold = (face % kStyles & 1) != 0;
        font.italic = (face % kStyles & 2) != 0;
        const std::string bytes =
            sys::ReadFileText(render::PathText(render::FontFilePath(render::FontFileName(font))));
        response.set_content(bytes, "font/ttf");
      });
  server_->Get("/api/session", [this](const httplib::Request&, httplib::Response& response) {
    const std::lock_guard<std::mutex> lock(document_lock_);
    response.set_content(document_.Opening().dump(), kJson);
  });
  const auto post = [this](const char* path,
                           DesignerAnswer (DesignerDocument::*call)(const json&)) {
    server_->Post(path, [this, call](const httplib::Request& request, httplib::Response& response) {
      // With exceptions turned off, a malformed body comes back as a discarded value and gets a
      // 400, not the exception handler's 500. Parsing happens before the lock, so a large body
      // does not hold up the other workers.
      const json body = json::parse(request.body, nullptr, false);
      if (body.is_discarded()) return Answer(response, {400, {{"error", "the body is not JSON"}}});
      const std::lock_guard<std::mutex> lock(document_lock_);
      Answer(response, (document_.*call)(body));
    });
  };
  post("/api/check", &DesignerDocument::Check);
  post("/api/data", &DesignerDocument::UseData);
  post("/api/save", &DesignerDocument::Save);
  post("/api/import", &DesignerDocument::Import);
  post("/api/sample", &DesignerDocument::Sample);
}

}  // namespace kavrelin::tools
