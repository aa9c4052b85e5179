#pragma once

// The one answer a call gets, and the channel that carries it back to the caller.

#include <functional>
#include <string>
#include <utility>

namespace zephane::app {

// An answer is a JSON text; an error is one French message shown as it is.
struct Reply {
  bool ok = false;
  std::string text;

  static Reply answer(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string message) { return {false, std::move(message)}; }
  friend bool operator==(const Reply&, const Reply&) = default;
};

inline constexpr const char* unanswered_call_message =
    "Erreur interne : la commande n'a pas donné de réponse.";

// A one-shot channel back to the caller, usable from any thread. It answers exactly once:
// a second answer is dropped and reported on standard error; a responder destroyed
// without answering sends the internal error above.
// A caller may also take, before a long answer, a JSON text sent ahead of it: an opened
// document's first screen (command/first_screen.h), which the window's page draws while the
// answer itself crosses. The answer stays whole and the same for every caller.
class Responder {
 public:
  using Send = std::move_only_function<void(Reply)>;
  using Ahead = std::move_only_function<void(std::string)>;

  explicit Responder(Send send, Ahead ahead = nullptr)
      : send_(std::move(send)), ahead_(std::move(ahead)) {}
  Responder(Responder&& other) noexcept
      : send_(std::exchange(other.send_, nullptr)), ahead_(std::exchange(other.ahead_, nullptr)) {}
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void send(Reply reply);

  bool takes_ahead() const noexcept { return static_cast<bool>(ahead_); }
  // At most once, before the answer; nothing for a caller that takes none.
  void send_ahead(std::string json);

 private:
  Send send_;
  Ahead ahead_;
};

}  // namespace zephane::app
