#include "qt/wayland.h"

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <memory>

namespace ui::qt {
namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(interface);
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kListener{on_global, on_global_remove};

// Where Qt would run: QT_QPA_PLATFORM's first choice, else Wayland when a compositor is named.
bool qt_takes_wayland() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return platform.startsWith("wayland");
  return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

// Qt 6.4's Wayland input method asks the compositor's first seat for its text input, and crashes
// where there is none (QWaylandInputDevice::textInput) once an empty line edit with the focus
// draws its cursor; without a seat nothing can be typed, so no input method is lost.
std::string text_input_without_seat(const std::vector<std::string>& globals) {
  const auto offered = [&](const char* name) {
    return std::ranges::find(globals, name) != globals.end();
  };
  if (offered("wl_seat")) return {};
  // Qt's names of the protocols it speaks, each with its manager's interface.
  constexpr std::array<std::array<const char*, 2>, 3> kProtocols{{
      {"zwp_text_input_v2", "zwp_text_input_manager_v2"},
      {"zwp_text_input_v1", "zwp_text_input_manager_v1"},
      {"qt_text_input_method_v1", "qt_text_input_method_manager_v1"},
  }};
  for (const auto& [protocol, manager] : kProtocols) {
    if (!offered(manager)) return protocol;
  }
  return {};
}

void prepare_wayland() {
  // A handed-over socket (WAYLAND_SOCKET) is Qt's alone: connecting would take it.
  if (!qt_takes_wayland() || qEnvironmentVariableIsSet("WAYLAND_SOCKET") ||
      !qEnvironmentVariableIsEmpty("QT_IM_MODULE") ||
      qEnvironmentVariableIsSet("QT_WAYLAND_TEXT_INPUT_PROTOCOL")) {
    return;
  }
  const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(
      wl_display_connect(nullptr), wl_display_disconnect);
  if (!display) return;  // Qt tells why, or falls back to another platform
  std::vector<std::string> globals;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &kListener, &globals);
  const bool answered = wl_display_roundtrip(display.get()) >= 0;
  wl_registry_destroy(registry);
  if (!answered) return;
  const std::string protocol = text_input_without_seat(globals);
  if (!protocol.empty()) qputenv("QT_WAYLAND_TEXT_INPUT_PROTOCOL", protocol.c_str());
}

}  // namespace ui::qt
