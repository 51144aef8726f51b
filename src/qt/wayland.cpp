#include "qt/wayland.h"

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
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

bool own_title_bars = false;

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

bool qt_draws_title_bars(const std::vector<std::string>& globals, const QByteArray& disabled,
                         const QByteArray& plugin) {
  if (disabled.toInt() != 0) return false;
  if (!plugin.isEmpty() && plugin != "bradient") return false;
  return std::ranges::find(globals, "zxdg_decoration_manager_v1") == globals.end();
}

void prepare_wayland() {
  if (!qt_takes_wayland()) return;
  const QByteArray disabled = qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
  const QByteArray plugin = qgetenv("QT_WAYLAND_DECORATION");
  // A handed-over socket (WAYLAND_SOCKET) is Qt's alone: connecting would take it. The
  // compositor is then unknown, and taken as one that leaves the title bars to Qt, as most do.
  own_title_bars = qt_draws_title_bars({}, disabled, plugin);
  if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) return;
  const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(
      wl_display_connect(nullptr), wl_display_disconnect);
  if (!display) return;  // Qt tells why, or falls back to another platform
  std::vector<std::string> globals;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &kListener, &globals);
  const bool answered = wl_display_roundtrip(display.get()) >= 0;
  wl_registry_destroy(registry);
  if (!answered) return;
  own_title_bars = qt_draws_title_bars(globals, disabled, plugin);
  if (!qEnvironmentVariableIsEmpty("QT_IM_MODULE") ||
      qEnvironmentVariableIsSet("QT_WAYLAND_TEXT_INPUT_PROTOCOL")) {
    return;
  }
  const std::string protocol = text_input_without_seat(globals);
  if (!protocol.empty()) qputenv("QT_WAYLAND_TEXT_INPUT_PROTOCOL", protocol.c_str());
}

bool qt_draws_title_bars() {
  return own_title_bars && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// Qt 6.4's bradient lays the title out in the default font but draws it 14 pixels high from
// where the laid-out one would start, centred, without an ellipsis, clipped before its three
// 18-pixel buttons (5 apart, 8 from the edge, 5 before the title) and its 3-pixel border.
int own_title_bar_width(const QString& title) {
  if (!qt_draws_title_bars()) return 0;
  QFont drawn = QGuiApplication::font();
  drawn.setPixelSize(14);
  const int width = QFontMetrics(drawn).horizontalAdvance(title);
  const int laid_out = QFontMetrics(QFont()).horizontalAdvance(title);
  constexpr int kBeside = 3 * 18 + 2 * 5 + 8 + 5 + 3;
  return 2 * width - laid_out + 2 * kBeside;
}

}  // namespace ui::qt
