#include "shell/page_reply.h"

#include <utility>
#include <vector>

namespace zephane::app::shell {

namespace {

struct BytesUnref {
  void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};

// A string of the page's engine made from UTF-8 of a known length, which takes an ASCII text
// as it is: one read up to its end byte (`jsc_value_new_string`) went through a wide copy
// first, 130 ms for 20 MB where this takes 40.
GObjectPtr<JSCValue> string_value(JSCContext* context, std::string text) {
  auto* owned = new std::string(std::move(text));
  const std::unique_ptr<GBytes, BytesUnref> bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned));
  return GObjectPtr<JSCValue>(jsc_value_new_string_from_bytes(context, bytes.get()));
}

// An object whose members are set one by one; none once one of them cannot be made.
class Envelope {
 public:
  explicit Envelope(JSCContext* context, bool ok)
      : context_(context), object_(jsc_value_new_object(context, nullptr, nullptr)) {
    const GObjectPtr<JSCValue> flag(jsc_value_new_boolean(context, ok));
    set("ok", flag);
  }

  Envelope& text(const char* name, std::string text) {
    const GObjectPtr<JSCValue> value(string_value(context_, std::move(text)));
    if (!value) object_.reset();
    set(name, value);
    return *this;
  }

  Envelope& number(const char* name, double number) {
    const GObjectPtr<JSCValue> value(jsc_value_new_number(context_, number));
    set(name, value);
    return *this;
  }

  GObjectPtr<JSCValue> take() { return std::move(object_); }

 private:
  void set(const char* name, const GObjectPtr<JSCValue>& value) {
    if (object_ && value) jsc_value_object_set_property(object_.get(), name, value.get());
  }

  JSCContext* context_;
  GObjectPtr<JSCValue> object_;
};

// WebKit reads the page's messages in a script engine it takes down some seconds after the
// last one. A reply held past that, a long export's, holds the engine's last reference, and
// the engine taken down from here ended the program: such an engine is kept instead.
std::vector<GObjectPtr<JSCContext>>& engines_kept() {
  static auto* const kept = new std::vector<GObjectPtr<JSCContext>>();
  return *kept;
}

}  // namespace

PageReply::~PageReply() {
  if (context_ && G_OBJECT(context_.get())->ref_count == 1) {
    engines_kept().push_back(std::move(context_));
  }
}

PageReply::PageReply(JSCValue* message, WebKitScriptMessageReply* reply)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(adopt_new_reference(jsc_value_get_context(message))) {}

// Made as values here, a long answer was rebuilt value by value in the web process: 18 s for
// a workbook of 20,000 rows, where its text crosses and is parsed in 0.3 s.
void PageReply::answer(Reply reply) && {
  Envelope envelope(context_.get(), reply.ok);
  envelope.text(reply.ok ? "value" : "error", std::move(reply.text));
  send(envelope.take());
}

void PageReply::ticket(std::uint64_t ticket, std::optional<std::string> first) && {
  Envelope envelope(context_.get(), true);
  envelope.number("ticket", static_cast<double>(ticket));
  if (first) envelope.text("first", std::move(*first));
  send(envelope.take());
}

void PageReply::part(std::string text, std::size_t rest) && {
  Envelope envelope(context_.get(), true);
  envelope.text("value", std::move(text)).number("rest", static_cast<double>(rest));
  send(envelope.take());
}

void PageReply::send(const GObjectPtr<JSCValue>& value) {
  if (value) {
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  } else {
    webkit_script_message_reply_return_error_message(reply_.get(), "réponse illisible");
  }
}

}  // namespace zephane::app::shell
