#pragma once

// Functions of system DLLs found at run time, for the program and the platform layer alike.

#include <windows.h>

namespace platform::os {

// A function of a system DLL already loaded, found at run time so that the program runs where
// an older Windows lacks it; nullptr there.
template <class F>
F system_function(const char* dll, const char* name) {
  HMODULE module = ::GetModuleHandleA(dll);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// A function of a system DLL loaded on first use, from the system's folder alone; nullptr where
// either is missing. Imported instead, the DLL and all it imports would load before the main
// window at every start, which under Wine costs milliseconds each. The DLL stays loaded.
template <class F>
F library_function(const wchar_t* dll, const char* name) {
  HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace platform::os
