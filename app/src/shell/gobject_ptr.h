#pragma once

// Owners of GLib resources: each releases what it was given and adds no reference.

#include <glib-object.h>

#include <memory>

namespace zephane::app::shell {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct GErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct GStrvFree {
  void operator()(gchar** list) const noexcept { g_strfreev(list); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

// A new reference to `object`, owned.
template <typename T>
GObjectPtr<T> adopt_new_reference(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace zephane::app::shell
