#pragma once

// An HTTPS server on 127.0.0.1 for the update check's tests, with a certificate authority
// and a server certificate made by `openssl` for the occasion. It answers each request,
// one at a time, with what the test set for the requested path.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "test_files.h"

namespace zephane::app::testing {

// A whole HTTP reply: the status line, then the body with its length.
inline std::string http_reply(const std::string& status, const std::string& body,
                              const std::string& headers = "") {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

class LocalHttpsServer {
 public:
  LocalHttpsServer() {
    // A client that gives up mid-reply must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    make_certificates();
    context_.reset(SSL_CTX_new(TLS_server_method()));
    const std::string certificate = (folder_.path() / "serveur.pem").string();
    const std::string key = (folder_.path() / "serveur.key").string();
    if (!context_ || SSL_CTX_use_certificate_chain_file(context_.get(), certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_.get(), key.c_str(), SSL_FILETYPE_PEM) != 1) {
      ADD_FAILURE() << "the test server's certificate cannot be used";
      return;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "the test server cannot listen";
      return;
    }
    port_ = ntohs(address.sin_port);
    worker_ = std::thread([this] { serve(); });
  }
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;
  ~LocalHttpsServer() {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
    if (listener_ >= 0) ::close(listener_);
  }

  // What a request for `path` gets; any other path gets a 404.
  void set(const std::string& path, std::string reply) {
    const std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }

  std::string address(const std::string& path = "/version.json") const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The PEM file of the authority that signed the server's certificate.
  std::filesystem::path authority() const { return folder_.path() / "autorite.pem"; }
  int requests() const { return requests_; }

 private:
  struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  };

  void make_certificates() {
    const std::string dir = folder_.path().string();
    const std::string command =
        "cd '" + dir +
        "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Autorite-de-test "
        "-keyout autorite.key -out autorite.pem && "
        "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout serveur.key "
        "-out serveur.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
        "openssl x509 -req -in serveur.csr -CA autorite.pem -CAkey autorite.key "
        "-CAcreateserial -days 2 -extfile ext.cnf -out serveur.pem";
    if (std::system(("(" + command + ") >/dev/null 2>&1").c_str()) != 0) {
      ADD_FAILURE() << "openssl cannot make the test certificates";
    }
  }

  std::string reply_for(const std::string& request) {
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const std::lock_guard lock(mutex_);
    const auto found = replies_.find(path);
    return found != replies_.end() ? found->second : http_reply("404 Not Found", "absent");
  }

  void answer(int connection) {
    SSL* tls = SSL_new(context_.get());
    SSL_set_fd(tls, connection);
    if (SSL_accept(tls) == 1) {
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int read = SSL_read(tls, buffer, sizeof buffer);
        if (read <= 0) break;
        request.append(buffer, static_cast<std::size_t>(read));
      }
      ++requests_;
      const std::string reply = reply_for(request);
      SSL_write(tls, reply.data(), static_cast<int>(reply.size()));
      SSL_shutdown(tls);
    }
    SSL_free(tls);
    ::close(connection);
  }

  void serve() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection >= 0) answer(connection);
    }
  }

  test_files::TempFolder folder_;
  std::unique_ptr<SSL_CTX, ContextFree> context_;
  int listener_ = -1;
  int port_ = 0;
  std::thread worker_;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> requests_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> replies_;
};

}  // namespace zephane::app::testing
