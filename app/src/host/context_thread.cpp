#include "host/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace zephane::app {

namespace {

struct ContextJob {
  std::span<const EmbeddedFile> files;
  std::optional<Result<AppContext>> result;
};

void* context_thread_body(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->result = build_app_context(job->files);
  } catch (const std::exception& error) {
    job->result =
        fail(with_detail("Création du contexte de l'application impossible.", error.what()));
  }
  return nullptr;
}

std::string thread_error(int error_number) {
  return "unable to create thread with 8MiB stack: " + std::string(std::strerror(error_number));
}

}  // namespace

Result<AppContext> build_app_context_on_startup_thread(std::span<const EmbeddedFile> files) {
  ContextJob job{files, std::nullopt};
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) {
    return fail(thread_error(error));
  }
  pthread_t thread;
  int error = pthread_attr_setstacksize(&attributes, context_thread_stack);
  if (error == 0) error = pthread_create(&thread, &attributes, context_thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) return fail(thread_error(error));
  pthread_setname_np(thread, "zephane-context");
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace zephane::app
