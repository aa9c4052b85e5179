#pragma once

// A password as the program holds it: its bytes live in one buffer of their own, which a
// move hands over without copying and which is overwritten with zeros when dropped.

#include <cstddef>
#include <string_view>
#include <vector>

namespace zephane::app {

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) : bytes_(text.begin(), text.end()) {}
  SecretText(SecretText&& other) noexcept = default;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { wipe(); }

  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }

  friend bool operator==(const SecretText& a, const SecretText& b) { return a.view() == b.view(); }

 private:
  void wipe() noexcept;
  std::vector<char> bytes_;
};

// Overwrites `size` bytes in a way the compiler may not drop.
void wipe_bytes(char* data, std::size_t size) noexcept;

// Overwrites with zeros every text of `value`, member names aside; the texts keep their
// lengths. Walks without recursion, so that no nesting can exhaust the stack. Any thread.
template <typename BasicJson>
void wipe_json_texts(BasicJson& value) {
  std::vector<BasicJson*> pending{&value};
  while (!pending.empty()) {
    BasicJson& current = *pending.back();
    pending.pop_back();
    if (current.is_string()) {
      auto& text = current.template get_ref<typename BasicJson::string_t&>();
      wipe_bytes(text.data(), text.size());
    } else if (current.is_structured()) {
      for (auto& element : current) pending.push_back(&element);
    }
  }
}

}  // namespace zephane::app
