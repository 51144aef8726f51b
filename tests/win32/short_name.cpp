// short_name FILE: prints, in UTF-8, the final name of the 8.3 alias that the system gave FILE
// (the long name itself where the volume makes none); exit status 1 when FILE is not there.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  std::wstring alias(32768, L'\0');
  const DWORD n = ::GetShortPathNameW(argv[1], alias.data(), static_cast<DWORD>(alias.size()));
  if (n == 0 || n >= alias.size()) return 1;
  alias.resize(n);
  const std::wstring name = alias.substr(alias.find_last_of(L"\\/") + 1);
  std::string utf8(name.size() * 4 + 1, '\0');
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr);
  if (size <= 0) return 1;
  utf8.resize(static_cast<std::size_t>(size));
  std::printf("%s\n", utf8.c_str());
  return 0;
}
