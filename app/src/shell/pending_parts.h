#pragma once

// The parts of long answers the page has still to read, by ticket. A ticket is given as soon
// as the answer is there, with its first screen, and its parts once they are cut: a part the
// page asks for before then is answered when they are. Main thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/page_reply.h"

namespace zephane::app::shell {

class PendingParts {
 public:
  // A ticket whose parts are still being cut.
  std::uint64_t open();
  void fill(std::uint64_t ticket, std::vector<std::string> parts);
  // Answers `request` with the ticket's next part, now or once the parts are cut; an unknown
  // ticket, or one already waited on, answers an error.
  void next(std::uint64_t ticket, PageReply request);

 private:
  struct Answer {
    std::deque<std::string> parts;
    bool cut = false;
    std::optional<PageReply> waiting;
  };

  void serve(std::map<std::uint64_t, Answer>::iterator answer, PageReply request);

  std::uint64_t last_ = 0;
  std::map<std::uint64_t, Answer> answers_;
};

}  // namespace zephane::app::shell
