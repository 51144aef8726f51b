#!/usr/bin/env bash
# No stale includes in the program's sources: include-what-you-use over src/ and tools/, for
# Linux from the dev build's compile commands and for Windows with MinGW-w64's headers, failing
# on every include of the project's own headers or Qt's that it says to remove. Only removals
# count: what it would add is left to taste.
# An include that must stay for a reason the tool cannot see carries "// IWYU pragma: keep".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
. tools/project_files.sh
command -v include-what-you-use >/dev/null || tools/install-deps.sh test
command -v include-what-you-use >/dev/null || { echo "include-what-you-use is missing" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Qt's public headers (<QLabel>) stand for its private ones (qlabel.h): a mapping for those the
# sources include, made from Qt's own headers (the tool's whole Qt mapping costs seconds a file).
qt_include=$(pkg-config --variable=includedir Qt6Core 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
project_files 'src/*' 'tools/*' | xargs grep -ho '^#include <Q[A-Za-z]*>' | sort -u |
  sed 's/#include <\(.*\)>/\1/' | while read -r name; do
    for module in QtCore QtGui QtWidgets; do
      [ -f "$qt_include/$module/$name" ] || continue
      private=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$qt_include/$module/$name" | head -1)
      [ -n "$private" ] || continue
      printf '{ include: ["<%s>", "private", "<%s>", "public"] },\n' "$private" "$name"
      printf '{ include: ["<%s/%s>", "private", "<%s>", "public"] },\n' "$module" "$private" "$name"
    done
  done | { echo '['; cat; echo ']'; } >"$out/qt.imp"
iwyu_flags=(-Xiwyu --no_fwd_decls -Xiwyu --mapping_file="$out/qt.imp")
# <windows.h> is the header a Windows program includes; the tool would name the parts it pulls
# in (<winuser.h>, <minwindef.h>) instead. The C library's headers among them, and those the
# sources include by name (<commdlg.h>, <imm.h>), keep their names.
echo '#include <windows.h>' | x86_64-w64-mingw32-g++-posix -x c++ -M - 2>/dev/null |
  tr ' \\' '\n\n' | sed -n 's#^.*/\(mingw-w64\|x86_64-w64-mingw32\)/include/##p' |
  grep -v -e '^windows\.h$' -e '^\(ctype\|errno\|limits\|malloc\|stdlib\|string\|stdarg\|stddef\|wchar\|excpt\|stdio\|corecrt.*\|crtdefs\|vadefs\|sec_api/.*\)\.h$' |
  sort -u | grep -vxF -f <(project_files 'src/*' 'tools/*' | xargs sed -n 's/^#include <\(.*\.h\)>.*/\1/p') |
  sed 's|.*|{ include: ["<&>", "private", "<windows.h>", "public"] },|' |
  { echo '['; cat; echo ']'; } >"$out/windows.imp"
win_map=(-Xiwyu --mapping_file="$out/windows.imp")

# Linux: the dev build's own commands (the test command has configured it by now).
if [ ! -f build/dev/compile_commands.json ]; then
  cmake --preset dev >/dev/null
fi
mapfile -t linux_files < <(project_files 'src/*.cpp' 'tools/*.cpp' | grep -v -e '^src/win32/' -e '^src/platform/win32/')
iwyu_tool -p build/dev -j "$jobs" "${linux_files[@]}" -- "${iwyu_flags[@]}" >"$out/linux.txt" 2>&1 || true

# Windows: clang's own built-in headers with MinGW-w64's C++ library and Windows headers.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
win_flags=(--target=x86_64-w64-mingw32 -std=c++20 -nostdinc++ -isystem "$gcc_dir/include/c++"
  -isystem "$gcc_dir/include/c++/x86_64-w64-mingw32" -isystem "$gcc_dir/include/c++/backward"
  -isystem /usr/x86_64-w64-mingw32/include -I"$root/src")
project_files 'src/win32/*.cpp' 'src/platform/*.cpp' 'tools/scriptgen/*.cpp' |
  grep -v '^src/platform/posix' |
  xargs -P "$jobs" -I{} sh -c 'include-what-you-use "$@" {} 2>&1 || true' sh "${win_flags[@]}" \
    "${iwyu_flags[@]}" "${win_map[@]}" >"$out/windows.txt"

python3 - "$root" "$out/linux.txt" "$out/windows.txt" <<'PY'
import re, sys
root = sys.argv[1].rstrip('/') + '/'
stale, broken = {}, []
for name in sys.argv[2:]:
    current = None
    for line in open(name, encoding='utf-8', errors='replace'):
        line = line.rstrip('\n')
        if ' error: ' in line or 'fatal error:' in line:
            broken.append(line)
        m = re.match(r'^(\S+) should remove these lines:', line)
        if m:
            current = m.group(1)
            continue
        # The project's own headers and Qt's: the tool's view of the C++ library's own headers
        # (<chrono>, <algorithm>) and of the system's is not exact enough to hold anyone to.
        if current and re.match(r'- #include ("|<Q)', line):
            path = current[len(root):] if current.startswith(root) else current
            if not path.startswith(('/', 'build/')):
                stale.setdefault(path, set()).add(line[2:])
        elif current and not line.startswith('- #include'):
            current = None
for line in broken[:10]:
    print('could not read:', line)
for path in sorted(stale):
    for include in sorted(stale[path]):
        print(f'{path}: stale {include}')
print(f'includes: {sum(len(v) for v in stale.values())} stale, {len(broken)} errors')
sys.exit(1 if stale or broken else 0)
PY
