# Sourced. project_files PATTERN... prints the project's files (relative to the top folder, run
# from there) whose path matches one of the patterns, a "*" matching "/" too, as git's pathspecs
# do. It reads the tree, not git: an archive unpacked on a fresh machine has no git. Left out,
# as .gitignore leaves them: the build and output folders, editors' swap files, git's own folder.
project_files() {
  local path pattern
  find . \( -path ./build -o -path ./out -o -path ./.git \) -prune -o -type f ! -name '*.swp' -print |
    sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r path; do
      for pattern in "$@"; do
        # shellcheck disable=SC2053 # the pattern is meant as a glob
        if [[ $path == $pattern ]]; then
          printf '%s\n' "$path"
          break
        fi
      done
    done
}
