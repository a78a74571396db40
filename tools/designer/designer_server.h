// The designer's HTTP server (cpp-httplib): the page and its API on the
// loopback address only, for the one browser that holds the random token of
// the printed address. The first visit brings the token in the address and
// gets it back as a cookie; every other request must carry that cookie, a
// Host header naming exactly the address served (so a name that rebinds to
// 127.0.0.1 is refused) and no other origin. The API takes JSON only, and
// names nothing but the template, member numbers and ids: never SQL text or
// a path.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace kavrelin::tools {

class DesignerDocument;

class DesignerServer {
 public:
  // Listens on 127.0.0.1:port (0: a free port the system picks). The
  // document must outlive the server. Throws std::runtime_error when the
  // port cannot be bound.
  DesignerServer(DesignerDocument& document, int port);
  ~DesignerServer();
  DesignerServer(const DesignerServer&) = delete;
  DesignerServer& operator=(const DesignerServer&) = delete;

  int Port() const { return port_; }
  // The address to open, token included.
  std::string Address() const;
  // Serves until the process ends or Stop is called.
  void Serve();
  void Stop();

 private:
  void Route();

  DesignerDocument& document_;
  std::unique_ptr<httplib::Server> server_;
  std::mutex document_lock_;  // the document and its data module serve one request at a time
  std::string token_;
  int port_ = 0;
  std::string host_;    // "127.0.0.1:PORT", the only Host header taken
  std::string origin_;  // "http://127.0.0.1:PORT"
  std::string cookie_;  // the cookie's name, per port: cookies do not tell ports apart
};

}  // namespace kavrelin::tools
