# Reads an `strace -f` log and tells, for every file named in the environment variable
# VSM_TARGETS (one absolute path a line), whether each rename onto it was made durable:
#   - it moved a temporary ".vsm-PID-….tmp" of the same directory,
#   - that temporary was created by an open whose descriptor (or a duplicate of it) was
#     fsync'ed after its last write and before the rename,
#   - after the rename, a descriptor opened with O_DIRECTORY on the target's directory was
#     fsync'ed.
# Descriptors are followed from the open that returned them to their close, so a number that
# is used again later stands for a new file. Prints one line a target:
#   ok<TAB>TARGET<TAB>summary     or     bad<TAB>TARGET<TAB>problems
# with the log's line numbers, for a look at the log when something is wrong.

# A path without "//", "/./" or a trailing "/".
function normal(p) {
  while (gsub(/\/\/+/, "/", p)) {}
  while (gsub(/\/\.\//, "/", p)) {}
  sub(/\/\.$/, "", p)
  if (p != "/") sub(/\/$/, "", p)
  return p
}

function dir_of(p) {
  if (p !~ /\//) return "."
  sub(/\/[^\/]*$/, "", p)
  return p == "" ? "/" : p
}

function base_of(p) {
  sub(/^.*\//, "", p)
  return p
}

# A quoted argument as text: the quotes and a truncation mark taken off, \" and \\ undone.
function unquote(s,    out, i, c) {
  sub(/\.\.\.$/, "", s)
  if (s !~ /^".*"$/) return s
  s = substr(s, 2, length(s) - 2)
  out = ""
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c == "\\" && i < length(s)) {
      i++
      c = substr(s, i, 1)
    }
    out = out c
  }
  return out
}

# Splits the call in `text` (from just after its opening parenthesis) into ARGS[1..n] and
# sets RESULT to the number the call returned ("" when it failed or has none). Commas inside
# strings, braces and brackets do not part arguments.
function split_call(text,    i, c, depth, quoted, cur, n, rest) {
  split("", ARGS)
  n = 0
  depth = 0
  quoted = 0
  cur = ""
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (quoted) {
      cur = cur c
      if (c == "\\") {
        i++
        cur = cur substr(text, i, 1)
      } else if (c == "\"") {
        quoted = 0
      }
      continue
    }
    if (c == "\"") {
      quoted = 1
    } else if (c == "{" || c == "[" || c == "(") {
      depth++
    } else if (c == "}" || c == "]") {
      depth--
    } else if (c == ")") {
      if (depth == 0) break
      depth--
    } else if (c == "," && depth == 0) {
      ARGS[++n] = trim(cur)
      cur = ""
      continue
    }
    cur = cur c
  }
  if (trim(cur) != "") ARGS[++n] = trim(cur)
  NARGS = n
  rest = substr(text, i + 1)
  RESULT = ""
  if (match(rest, /^ *= *[0-9]+/)) {
    RESULT = substr(rest, RSTART, RLENGTH)
    sub(/^ *= */, "", RESULT)
  }
}

function trim(s) {
  sub(/^ +/, "", s)
  sub(/ +$/, "", s)
  return s
}

# The descriptor table a process or thread uses; threads made with CLONE_FILES share one.
function table(pid) {
  if (!(pid in TABLE_OF)) TABLE_OF[pid] = pid
  return TABLE_OF[pid]
}

# The file open at descriptor `fd` of `pid`, as the number of the open that made it, or "".
function open_file(pid, fd,    key) {
  key = table(pid) SUBSEP fd
  return (key in FD) ? FD[key] : ""
}

# A path argument `p` taken against the directory descriptor `dirfd`.
function resolve(pid, dirfd, p,    o) {
  if (p ~ /^\//) return normal(p)
  if (dirfd == "AT_FDCWD") return normal(ENVIRON["PWD"] "/" p)
  o = open_file(pid, dirfd)
  return o == "" ? "?/" p : normal(OPEN_PATH[o] "/" p)
}

function opened(pid, fd, path, flags) {
  OPENS++
  OPEN_PATH[OPENS] = path
  OPEN_LINE[OPENS] = NR
  OPEN_DIR[OPENS] = flags ~ /O_DIRECTORY/
  OPEN_CREATE[OPENS] = flags ~ /O_CREAT/
  FD[table(pid) SUBSEP fd] = OPENS
}

function duplicated(pid, from, to,    o) {
  o = open_file(pid, from)
  if (o != "") FD[table(pid) SUBSEP to] = o
}

BEGIN {
  n = split(ENVIRON["VSM_TARGETS"], lines, "\n")
  for (i = 1; i <= n; i++)
    if (lines[i] != "") TARGETS[++NTARGETS] = normal(lines[i])
}

{
  line = $0
  pid = "-"
  if (match(line, /^[0-9]+ +/)) {
    pid = trim(substr(line, 1, RLENGTH))
    line = substr(line, RLENGTH + 1)
  }
  if (line ~ /^(\+\+\+|---)/) next
  # A call that another thread's line cut in two: kept until it resumes.
  if (line ~ / <unfinished \.\.\.>$/) {
    sub(/ <unfinished \.\.\.>$/, "", line)
    PENDING[pid] = line
    next
  }
  if (match(line, /^<\.\.\. [a-z0-9_]+ resumed>/)) {
    line = PENDING[pid] substr(line, RLENGTH + 1)
    delete PENDING[pid]
  }
  if (!match(line, /^[a-z0-9_]+\(/)) next
  name = substr(line, 1, RLENGTH - 1)
  split_call(substr(line, RLENGTH + 1))

  if (name == "openat" && RESULT != "") {
    opened(pid, RESULT, resolve(pid, ARGS[1], unquote(ARGS[2])), ARGS[3])
  } else if (name == "open" && RESULT != "") {
    opened(pid, RESULT, resolve(pid, "AT_FDCWD", unquote(ARGS[1])), ARGS[2])
  } else if (name == "creat" && RESULT != "") {
    opened(pid, RESULT, resolve(pid, "AT_FDCWD", unquote(ARGS[1])), "O_CREAT")
  } else if (name == "dup" && RESULT != "") {
    duplicated(pid, ARGS[1], RESULT)
  } else if ((name == "dup2" || name == "dup3") && RESULT != "") {
    duplicated(pid, ARGS[1], RESULT)
  } else if (name == "fcntl" && ARGS[2] ~ /^F_DUPFD/ && RESULT != "") {
    duplicated(pid, ARGS[1], RESULT)
  } else if (name == "close") {
    # The number is free again even when close reports an error.
    delete FD[table(pid) SUBSEP ARGS[1]]
  } else if (name ~ /^(write|pwrite64|writev|pwritev|pwritev2)$/ && RESULT + 0 > 0) {
    o = open_file(pid, ARGS[1])
    if (o != "") {
      LAST_WRITE[o] = NR
      WRITES[o]++
    }
  } else if ((name == "fsync" || name == "fdatasync") && RESULT == "0") {
    o = open_file(pid, ARGS[1])
    if (o != "") {
      SYNCS++
      SYNC_LINE[SYNCS] = NR
      SYNC_OPEN[SYNCS] = o
    }
  } else if (name ~ /^rename(at|at2)?$/ && RESULT == "0") {
    RENAMES++
    RENAME_LINE[RENAMES] = NR
    if (name == "rename") {
      RENAME_FROM[RENAMES] = resolve(pid, "AT_FDCWD", unquote(ARGS[1]))
      RENAME_TO[RENAMES] = resolve(pid, "AT_FDCWD", unquote(ARGS[2]))
    } else {
      RENAME_FROM[RENAMES] = resolve(pid, ARGS[1], unquote(ARGS[2]))
      RENAME_TO[RENAMES] = resolve(pid, ARGS[3], unquote(ARGS[4]))
    }
  } else if (name ~ /^(clone|clone3|fork|vfork)$/ && RESULT + 0 > 0) {
    # A thread shares the descriptors; a new process starts with copies of them.
    if (name ~ /^clone/ && line ~ /CLONE_FILES/) {
      TABLE_OF[RESULT] = table(pid)
    } else {
      TABLE_OF[RESULT] = RESULT
      prefix = table(pid) SUBSEP
      for (key in FD) {
        if (index(key, prefix) == 1) FD[RESULT SUBSEP substr(key, length(prefix) + 1)] = FD[key]
      }
    }
  }
}

END {
  for (t = 1; t <= NTARGETS; t++) {
    target = TARGETS[t]
    dir = dir_of(target)
    problems = ""
    summary = ""
    seen = 0
    for (r = 1; r <= RENAMES; r++) {
      if (RENAME_TO[r] != target) continue
      seen++
      at = RENAME_LINE[r]
      from = RENAME_FROM[r]
      if (dir_of(from) != dir || base_of(from) !~ /^\.vsm-[0-9]+-[^\/]*\.tmp$/) {
        problems = problems "; renamed from " from " (line " at "), no temporary beside it"
        continue
      }
      # The open that created the temporary: the last one of that name before the rename.
      made = ""
      for (o = 1; o <= OPENS; o++)
        if (OPEN_PATH[o] == from && OPEN_CREATE[o] && OPEN_LINE[o] < at) made = o
      if (made == "") {
        problems = problems "; no open created " from " before its rename (line " at ")"
        continue
      }
      if (WRITES[made] == 0) {
        problems = problems "; nothing written to " from
        continue
      }
      last = LAST_WRITE[made]
      synced = ""
      for (s = 1; s <= SYNCS; s++)
        if (SYNC_OPEN[s] == made && SYNC_LINE[s] > last && SYNC_LINE[s] < at) synced = SYNC_LINE[s]
      if (synced == "") {
        problems = problems "; the temporary opened at line " OPEN_LINE[made] \
          " was not fsync'ed between its last write (line " last ") and the rename (line " at ")"
      }
      dir_synced = ""
      for (s = 1; s <= SYNCS && dir_synced == ""; s++) {
        o = SYNC_OPEN[s]
        if (SYNC_LINE[s] > at && OPEN_DIR[o] && OPEN_PATH[o] == dir) dir_synced = SYNC_LINE[s]
      }
      if (dir_synced == "") {
        problems = problems "; no descriptor of " dir " opened with O_DIRECTORY was fsync'ed" \
          " after the rename (line " at ")"
      }
      summary = summary "; created at line " OPEN_LINE[made] ", " WRITES[made] \
        " writes up to line " last ", fsync at " synced ", rename at " at \
        ", directory fsync at " dir_synced
    }
    if (seen == 0) problems = "; never renamed onto"
    if (problems != "") {
      printf "bad\t%s\t%s\n", target, substr(problems, 3)
    } else {
      printf "ok\t%s\t%s\n", target, substr(summary, 3)
    }
  }
}
