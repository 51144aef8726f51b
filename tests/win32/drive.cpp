// drive.exe PROGRAM STEP...: starts the program and works its main window as a user at the
// keyboard would, step by step, checking what it shows. Exit code 0 when every step held.
//   focus=NAME        the keyboard focus is on that control
//   key=TAB[*N]       a key (TAB, SPACE, RETURN, ESCAPE), N times
//   alt=G             Alt and a letter
//   type=TEXT         characters typed into the focused control
//   message=TEXT      a message box owned by the main window says TEXT; Enter closes it
//   value=NAME=N      a check box's or option button's state
//   text=NAME=TEXT    a control's text
//   sync=NAME         writes NAME.ready and waits for NAME.go (for pictures taken meanwhile)
//   exit              the program ends, with code 0

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "win32/builder.h"
#include "window/tables.h"
#include "window_support.h"

namespace {

// A control's text asked of its own thread: GetWindowText gives another process only the
// window's caption, never an edit control's contents.
std::wstring text_of(HWND w) {
  std::wstring text(static_cast<std::size_t>(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::SendMessageW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

struct Program {
  PROCESS_INFORMATION process{};
  HWND main = nullptr;
  DWORD thread = 0;
};

std::string narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

HWND find_main(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found = nullptr;
  } s{pid};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner_pid = 0;
        ::GetWindowThreadProcessId(w, &owner_pid);
        if (owner_pid == s->pid && ::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) == nullptr &&
            wintest::class_of(w) == L"#32770") {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND focus_of(DWORD thread) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  return ::GetGUIThreadInfo(thread, &gui) ? gui.hwndFocus : nullptr;
}

std::string name_of(HWND control) {
  const int id = ::GetDlgCtrlID(control);
  for (const ui::ControlDef& c : ui::FRM_MAIN.controls) {
    if (ui::win32::control_id(ui::FRM_MAIN, ui::object_name(c)) == id) return ui::object_name(c);
  }
  return "(none)";
}

UINT virtual_key(const std::wstring& name) {
  if (name == L"TAB") return VK_TAB;
  if (name == L"SPACE") return VK_SPACE;
  if (name == L"RETURN") return VK_RETURN;
  if (name == L"ESCAPE") return VK_ESCAPE;
  return 0;
}

bool step(Program& p, const std::wstring& s) {
  const auto eq = s.find(L'=');
  const std::wstring verb = s.substr(0, eq);
  const std::wstring arg = eq == std::wstring::npos ? L"" : s.substr(eq + 1);
  const auto second = arg.find(L'=');
  const std::wstring name = arg.substr(0, second);
  const std::wstring rest = second == std::wstring::npos ? L"" : arg.substr(second + 1);
  HWND control = ::GetDlgItem(p.main, ui::win32::control_id(ui::FRM_MAIN, narrow(name)));
  if (verb == L"focus") {
    const std::string now = name_of(focus_of(p.thread));
    if (now == narrow(arg)) return true;
    std::fprintf(stderr, "focus is on %s\n", now.c_str());
    return false;
  }
  if (verb == L"key") {
    const auto star = arg.find(L'*');
    const int times = star == std::wstring::npos ? 1 : std::stoi(arg.substr(star + 1));
    const UINT vk = virtual_key(arg.substr(0, star));
    for (int i = 0; i < times && vk != 0; ++i) {
      wintest::post_key(focus_of(p.thread), vk);
      settle();
    }
    return vk != 0;
  }
  if (verb == L"alt") {
    wintest::post_key(focus_of(p.thread), static_cast<UINT>(arg.at(0)), true);
    settle();
    return true;
  }
  if (verb == L"type") {
    for (wchar_t c : arg) ::PostMessageW(focus_of(p.thread), WM_CHAR, c, 1);
    settle();
    return true;
  }
  if (verb == L"message") {
    for (int i = 0; i < 200; ++i) {
      if (HWND box = wintest::owned_dialog(p.main)) {
        settle();
        const std::wstring said = text_of(::GetDlgItem(box, 0xFFFF));
        wintest::post_key(focus_of(p.thread), VK_RETURN);
        settle();
        if (said == arg) return true;
        std::fprintf(stderr, "the message said something else (%zu characters)\n", said.size());
        return false;
      }
      settle();
    }
    std::fprintf(stderr, "no message box came\n");
    return false;
  }
  if (verb == L"value") {
    const LRESULT state = ::SendMessageW(control, BM_GETCHECK, 0, 0);
    if (std::to_wstring(state) == rest) return true;
    std::fprintf(stderr, "its state is %d\n", static_cast<int>(state));
    return false;
  }
  if (verb == L"text") {
    const std::wstring shown = text_of(control);
    if (shown == rest) return true;
    std::fprintf(stderr, "it shows \"%s\"\n", narrow(shown).c_str());
    return false;
  }
  if (verb == L"sync") {
    const std::wstring ready = arg + L".ready", go = arg + L".go";
    ::CloseHandle(
        ::CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (int i = 0; i < 600 && ::GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }
  if (verb == L"exit") {
    if (::WaitForSingleObject(p.process.hProcess, 10000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "the program is still running\n");
      return false;
    }
    DWORD code = 1;
    ::GetExitCodeProcess(p.process.hProcess, &code);
    return code == 0;
  }
  std::fprintf(stderr, "unknown step\n");
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  Program p;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  if (!::CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &p.process)) {
    std::fprintf(stderr, "cannot start the program\n");
    return 1;
  }
  for (int i = 0; i < 300 && p.main == nullptr; ++i) {
    p.main = find_main(p.process.dwProcessId);
    if (p.main == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (p.main == nullptr) {
    std::fprintf(stderr, "no main window\n");
    ::TerminateProcess(p.process.hProcess, 1);
    return 1;
  }
  p.thread = ::GetWindowThreadProcessId(p.main, nullptr);
  settle();
  for (int i = 2; i < argc; ++i) {
    const bool held = step(p, argv[i]);
    std::printf("%s %s\n", held ? "ok  " : "FAIL", narrow(argv[i]).c_str());
    if (!held) {
      ::TerminateProcess(p.process.hProcess, 1);
      return 1;
    }
  }
  return 0;
}
