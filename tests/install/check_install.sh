#!/usr/bin/env bash
# Checks an installation of the build: the programs run from the install
# prefix and answer --help and --version, the manual pages format without
# warnings and render, the bash completion offers what the programs take,
# the folder examples of the README and the manual pages survive a second
# run, the README's disk image recipe converts what it takes off a CP/M and a
# DOS image, and the Debian package holds what it should and passes lintian.
#
#   check_install.sh run BUILD_DIR SAMPLE.DB2
#   check_install.sh options BUILD_DIR SAMPLE.DB2 NOTICE SOURCE_DIR
#   check_install.sh groff BUILD_DIR
#   check_install.sh man BUILD_DIR NOTICE
#   check_install.sh completion BUILD_DIR BASH_COMPLETION_SCRIPT
#   check_install.sh examples BUILD_DIR REAL_FILES_DIR SOURCE_DIR
#   check_install.sh diskimage BUILD_DIR REAL_FILES_DIR SOURCE_DIR
#   check_install.sh deb BUILD_DIR VERSION SOURCE_DIR
#   check_install.sh lintian BUILD_DIR
set -euo pipefail

mode=$1
build=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Installs the build into a fresh prefix, as a user would.
install_prefix() {
  local prefix=$scratch/prefix
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; exit 1; }
  echo "$prefix"
}

# The programs and their manual pages, one of each a language: the languages
# of CMakeLists.txt (UPGRADE_LANGUAGES), which tests/install passes on.
read -r -a LANGUAGES <<<"${UPGRADE_LANGUAGES:?the languages of the build, as CMakeLists.txt lists them}"
PROGRAMS=("${LANGUAGES[@]/#/upgrade_}")
PAGES=("${PROGRAMS[@]/%/.1.gz}")

# Makes the Debian package of the build; prints its path.
make_package() {
  local packages=$scratch/packages
  (cd "$build" && cpack -G DEB -B "$packages" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
  local debs=("$packages"/*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2; exit 1; }
  echo "${debs[0]}"
}

# A manual page as man shows it on a plain terminal, without line breaks of
# its own.
render_ascii() {
  LC_ALL=C MANWIDTH=250 man -l "$1" 2>/dev/null
}

case $mode in
run)
  sample=$3
  prefix=$(install_prefix)
  # program | closing line the program writes for the sample
  while IFS='|' read -r program closing; do
    work=$scratch/$program
    mkdir -p "$work"
    cp "$sample" "$work/CUSTOMERS.DB2"
    status=0
    # A new session has no controlling terminal, and the name comes from
    # the command line: the dialogue follows the standard output.
    (cd "$work" && setsid --wait "$prefix/bin/$program" customers.db2 \
      </dev/null >"$scratch/$program.out" 2>"$scratch/$program.err") || status=$?
    [ "$status" -eq 0 ] || fail "$program exited with $status"
    [ -s "$scratch/$program.err" ] && fail "$program wrote to standard error: $(cat "$scratch/$program.err")"
    grep -qxF -- "$closing" "$scratch/$program.out" ||
      fail "$program: no line \"$closing\" in the dialogue:"$'\n'"$(cat "$scratch/$program.out")"
    if [ -f "$work/CUSTOMERS.DBF" ]; then
      version=$(od -An -tx1 -N1 "$work/CUSTOMERS.DBF" | tr -d ' ')
      [ "$version" = 03 ] || fail "$program: CUSTOMERS.DBF starts with byte $version, not 03"
    else
      fail "$program did not write CUSTOMERS.DBF"
    fi
    cmp -s "$sample" "$work/CUSTOMERS.DB2" || fail "$program changed its input"
  done <<'EOF'
upgrade_en|CUSTOMERS.DB2 => CUSTOMERS.DBF converted ! 
upgrade_de|CUSTOMERS.DB2 in CUSTOMERS.DBF convertiert!
EOF
  ;;

options)
  sample=$3
  notice=$4
  source=$5
  prefix=$(install_prefix)
  # program | option | a line its standard output must hold (UTF-8)
  while IFS='|' read -r program option expected; do
    status=0
    "$prefix/bin/$program" "$option" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "$program $option exited with $status"
    [ -s "$scratch/err" ] && fail "$program $option wrote to standard error: $(cat "$scratch/err")"
    grep -qxF -- "$expected" "$scratch/out" ||
      fail "$program $option: no line \"$expected\" in:"$'\n'"$(cat "$scratch/out")"
    if [ "$option" = --version ] && [ "$(wc -l <"$scratch/out")" -ne 1 ]; then
      fail "$program --version wrote more than one line: $(cat "$scratch/out")"
    fi
  done <<EOF
upgrade_en|--help|Usage: upgrade_en [-qn] [-t DIR] [--csv | --sqlite=DB] [FILE]...
upgrade_en|--help|Manual page: man upgrade_en
upgrade_en|--help|option is given as ./--help or after --.
upgrade_de|--help|Aufruf: upgrade_de [-qn] [-t VERZEICHNIS] [--csv | --sqlite=DB] [DATEI]...
upgrade_de|--help|im Verzeichnis VERZEICHNIS, das es geben muss. Ohne DATEI fragt das Programm
upgrade_de|--help|Handbuchseite: man upgrade_de
upgrade_en|--version|$notice
upgrade_de|--version|$notice
EOF
  # After -- every argument is a name: there --help is the file of that
  # name, which elsewhere is given as ./--help.
  work=$scratch/options
  mkdir -p "$work"
  cp "$sample" "$work/--help"
  # arguments | closing line of the conversion
  while IFS='|' read -r arguments closing; do
    rm -f "$work/--HELP.DBF"
    status=0
    # shellcheck disable=SC2086
    (cd "$work" && setsid --wait "$prefix/bin/upgrade_en" $arguments </dev/null >"$scratch/out" 2>"$scratch/err") ||
      status=$?
    [ "$status" -eq 0 ] || fail "upgrade_en $arguments exited with $status: $(cat "$scratch/err")"
    grep -qxF -- "$closing" "$scratch/out" || fail "upgrade_en $arguments: no line \"$closing\" in the dialogue"
    [ "$(od -An -tx1 -N1 "$work/--HELP.DBF" 2>/dev/null | tr -d ' ')" = 03 ] ||
      fail "upgrade_en $arguments did not write --HELP.DBF: $(ls "$work")"
    cmp -s "$sample" "$work/--help" || fail "upgrade_en $arguments changed its input"
  done <<'EOF'
./--help|./--help => ./--HELP.DBF converted ! 
-- --help|--help => --HELP.DBF converted ! 
EOF
  # The README shows the banner of this version.
  grep -E '^upgrade [0-9]' "$source/README.md" | sort -u >"$scratch/readme_notices"
  [ "$(cat "$scratch/readme_notices")" = "$notice" ] ||
    fail "README.md shows the banner line(s) $(cat "$scratch/readme_notices"), the programs \"$notice\""
  ;;

completion)
  script=$3
  prefix=$(install_prefix)
  # A folder with the sample, .DBF names in several letter cases, and two
  # directories, one of them named like a .DBF file.
  work=$scratch/completion
  mkdir -p "$work/old" "$work/backup.dbf"
  touch "$work/CUSTOMERS.DB2" "$work/STORIES.DBF" "$work/notes.dbf" "$work/Mixed.DbF" "$work/readme.txt"
  # Loaded as bash-completion loads it for a command, from under the prefix;
  # each case: the words typed so far, then "=>" and the offers, sorted.
  XDG_DATA_DIRS=$prefix/share bash --norc --noprofile -c '
    set -u
    . "$1"
    cd "$2"
    failures=0
    for program in "${@:3}"; do
      __load_completion "$program" || { echo "bash-completion finds no completion for $program"; exit 1; }
      function=$(complete -p "$program" | sed -n "s/.*-F \([^ ]*\).*/\1/p")
      while IFS= read -r line; do
        words=${line%% =>*}
        expected=${line#*=> }
        read -r -a COMP_WORDS <<<"$program $words"
        if [[ -z $words || $words == *" " ]]; then COMP_WORDS+=(""); fi
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        offered=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " ")
        if [[ "${offered% }" != "${expected% }" ]]; then
          echo "FAIL: $program \"$words\" offers \"${offered% }\", not \"$expected\""
          failures=$((failures + 1))
        fi
      done <<EOF
 => CUSTOMERS.DB2 backup.dbf old readme.txt
C => CUSTOMERS.DB2
S => 
b => backup.dbf
n => 
- => --csv --dry-run --help --quiet --sqlite= --target-directory --version -n -q -t
--v => --version
--q => --quiet
--d => --dry-run
--c => --csv
--s => --sqlite=
--sqlite=a.sqlite  => CUSTOMERS.DB2 Mixed.DbF STORIES.DBF backup.dbf notes.dbf old readme.txt
--csv  => CUSTOMERS.DB2 Mixed.DbF STORIES.DBF backup.dbf notes.dbf old readme.txt
--t => --target-directory
CUSTOMERS.DB2  => CUSTOMERS.DB2 backup.dbf old readme.txt
CUSTOMERS.DB2 C => CUSTOMERS.DB2
CUSTOMERS.DB2 - => --csv --dry-run --help --quiet --sqlite= --target-directory --version -n -q -t
-t  => backup.dbf old
-t o => old
--target-directory  => backup.dbf old
-t old  => CUSTOMERS.DB2 Mixed.DbF STORIES.DBF backup.dbf notes.dbf old readme.txt
-t old S => STORIES.DBF
-q -t old S => STORIES.DBF
-n S => 
n -t old  => CUSTOMERS.DB2 Mixed.DbF STORIES.DBF backup.dbf notes.dbf old readme.txt
-- - => 
EOF
    done
    exit $((failures > 0))
  ' bash "$script" "$work" "${PROGRAMS[@]}" >&2 || fail "the completion offers other words than the programs take"
  ;;

examples)
  real=$3
  source=$4
  prefix=$(install_prefix)
  export PATH=$prefix/bin:$PATH
  [ -d "$real" ] || { fail "no real dBase II files at $real"; exit 1; }
  # The real files as they come off an old disk: named .DBF, as they were
  # found ("found"), and once with one in lower case ("mixed"); beside them
  # what each converts to when converted alone.
  found=$scratch/found mixed=$scratch/mixed reference=$scratch/reference
  mkdir -p "$found" "$mixed" "$reference"
  names=()
  for file in "$real"/*.DB2; do
    base=$(basename "$file" .DB2)
    names+=("$base")
    cp "$file" "$found/$base.DBF"
    if [ "$base" = EMPBAK1 ]; then cp "$file" "$mixed/empbak1.dbf"; else cp "$file" "$mixed/$base.DBF"; fi
    cp "$file" "$reference/$base.DB2"
    (cd "$reference" && setsid --wait upgrade_en "$base.DB2" </dev/null >/dev/null 2>&1) ||
      fail "$base.DB2 does not convert on its own"
  done
  [ "${#names[@]}" -gt 0 ] || { fail "no *.DB2 files in $real"; exit 1; }

  # After each run: every original as it was, every output in converted/
  # what its file converts to alone, nothing else but the log.
  check_folder() {
    local folder=$1 originals=$2 what=$3 base original
    for original in "$originals"/*; do
      cmp -s "$original" "$folder/$(basename "$original")" || fail "$what: $(basename "$original") changed"
    done
    for base in "${names[@]}"; do
      cmp -s "$reference/$base.DBF" "$folder/converted/$base.DBF" ||
        fail "$what: converted/$base.DBF is not the conversion of $base"
    done
    local count
    count=$(find "$folder" -mindepth 1 ! -name convert.log ! -name converted | wc -l)
    [ "$count" -eq $((2 * ${#names[@]})) ] || fail "$what: other files than the originals and outputs: $(ls -R "$folder")"
  }

  # The README's folder example, word for word but for its cd; first at a
  # terminal (script gives the run one), then without one: each run
  # converts every file, and both end with the same status.
  sed -n '/^To convert a whole folder/,/^```$/p' "$source/README.md" | sed '1,/^```sh$/d; $d' >"$scratch/readme.sh"
  grep -qxF 'cd /path/to/old/files' "$scratch/readme.sh" || fail "the README's folder example has no cd line"
  sed -i 's|^cd /path/to/old/files$|:|' "$scratch/readme.sh"
  grep -q 'upgrade_en -t converted \*.\[Dd\]\[Bb\]\[Ff\]' "$scratch/readme.sh" ||
    { fail "no folder example in README.md"; exit 1; }
  [ "$(script -qec tty /dev/null </dev/null | tr -d '\r')" != "not a tty" ] || fail "script gives no terminal"
  folder=$scratch/readme
  cp -r "$found" "$folder"
  statuses=""
  for run in 1 2; do
    status=0
    if [ "$run" = 1 ]; then
      # script passes on the status of what it runs (-e).
      (cd "$folder" && script -qec "sh '$scratch/readme.sh'" /dev/null </dev/null >"$scratch/run.out" 2>&1) || status=$?
    else
      (cd "$folder" && setsid --wait sh "$scratch/readme.sh" </dev/null >"$scratch/run.out" 2>&1) || status=$?
    fi
    statuses="$statuses $status"
    check_folder "$folder" "$found" "README example, run $run"
    for base in "${names[@]}"; do
      grep -qF -- "$base.DBF => converted/$base.DBF converted ! " "$scratch/run.out" ||
        fail "README example, run $run: no closing line for $base"
    done
  done
  [ "$statuses" = " 0 0" ] || fail "README example: the runs end with the statuses$statuses, not 0 both times"

  # The same example on the names in lower case, as cpmcp writes them.
  folder=$scratch/readme-lower
  mkdir -p "$folder" "$scratch/lower"
  for base in "${names[@]}"; do cp "$found/$base.DBF" "$scratch/lower/${base,,}.dbf"; done
  cp -r "$scratch/lower/." "$folder"
  status=0
  (cd "$folder" && sh "$scratch/readme.sh" </dev/null >"$scratch/run.out" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "README example on lower-case names: status $status"
  check_folder "$folder" "$scratch/lower" "README example on lower-case names"
  for base in "${names[@]}"; do
    grep -qF -- "${base,,}.dbf => converted/$base.DBF converted ! " "$scratch/run.out" ||
      fail "README example on lower-case names: no closing line for ${base,,}.dbf"
  done

  # The manual pages' folder examples, as man shows them, on names in any
  # letter case.
  for program in "${PROGRAMS[@]}"; do
    render_ascii "$prefix/share/man/man1/$program.1.gz" |
      awk '/^ *mkdir -p converted/ { p = 1 } p && /^ *$/ { exit } p' >"$scratch/$program.sh"
    grep -qF "$program -t converted *.[Dd][Bb][Ff]" "$scratch/$program.sh" ||
      { fail "no folder example in $program.1"; continue; }
    folder=$scratch/$program
    cp -r "$mixed" "$folder"
    for run in 1 2; do
      (cd "$folder" && setsid --wait sh "$scratch/$program.sh" </dev/null >"$scratch/run.out" 2>&1) ||
        fail "$program.1 example, run $run: status $?"
      check_folder "$folder" "$mixed" "$program.1 example, run $run"
    done
  done
  ;;

diskimage)
  real=$3
  source=$4
  prefix=$(install_prefix)
  export PATH=$prefix/bin:$PATH
  # What each real table converts to when converted directly.
  reference=$scratch/reference
  mkdir -p "$reference"
  names=()
  for file in "$real"/*.DB2; do
    base=$(basename "$file" .DB2)
    names+=("$base")
    cp "$file" "$reference/$base.DB2"
    (cd "$reference" && upgrade_en "$base.DB2" </dev/null >/dev/null 2>&1) || fail "$base.DB2 does not convert on its own"
  done
  [ "${#names[@]}" -gt 1 ] || { fail "too few *.DB2 files in $real"; exit 1; }

  # A CP/M image: every table in user area 0, two in area 1, the first under
  # the second's name, as names repeat across areas. A DOS image holds them
  # all.
  work=$scratch/disks
  mkdir -p "$work"
  format=ibm-3740
  mkfs.cpm -f "$format" "$work/disk.img" >/dev/null
  for base in "${names[@]}"; do cpmcp -f "$format" "$work/disk.img" "$reference/$base.DB2" "0:$base.DBF"; done
  first=${names[0]} second=${names[1]}
  cpmcp -f "$format" "$work/disk.img" "$reference/$first.DB2" "1:$second.DBF"
  cpmcp -f "$format" "$work/disk.img" "$reference/$second.DB2" "1:$first.DBF"
  mformat -C -f 1440 -i "$work/dos.img" ::
  for base in "${names[@]}"; do mcopy -i "$work/dos.img" "$reference/$base.DB2" "::$base.DBF"; done

  # The README's recipe, its blocks as they stand, FORMAT and the image
  # names filled in.
  sed -n '/^### From a disk image/,/^## /p' "$source/README.md" |
    awk '/^```sh$/ { p = 1; next } /^```$/ { p = 0 } p' >"$scratch/recipe.sh"
  grep -qF "cpmcp -f FORMAT disk.img '0:*.dbf' disk/0/" "$scratch/recipe.sh" ||
    { fail "no CP/M recipe in README.md"; exit 1; }
  grep -qF "mcopy -i dos.img '::*.DBF' dos/" "$scratch/recipe.sh" || { fail "no DOS recipe in README.md"; exit 1; }
  sed -i "s/FORMAT/$format/g" "$scratch/recipe.sh"
  status=0
  (cd "$work" && sh -e "$scratch/recipe.sh" </dev/null >"$scratch/recipe.out" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "the disk image recipe ended with status $status:"$'\n'"$(cat "$scratch/recipe.out")"
  # cpmcp writes the names in lower case: each converts, byte for byte as
  # its original does directly.
  for base in "${names[@]}"; do
    lower=${base,,}
    [ -f "$work/disk/0/$lower.dbf" ] || fail "cpmcp wrote no disk/0/$lower.dbf: $(ls "$work/disk/0")"
    cmp -s "$reference/$base.DBF" "$work/disk/0/converted/$base.DBF" ||
      fail "disk/0/converted/$base.DBF is not the conversion of $base"
    cmp -s "$reference/$base.DBF" "$work/dos/converted/$base.DBF" ||
      fail "dos/converted/$base.DBF is not the conversion of $base"
    grep -qF -- "disk/0/$lower.dbf => disk/0/converted/$base.DBF converted ! " "$scratch/recipe.out" ||
      fail "no closing line for disk/0/$lower.dbf"
  done
  cmp -s "$reference/$first.DBF" "$work/disk/1/converted/$second.DBF" ||
    fail "disk/1/converted/$second.DBF is not the conversion of $first"
  cmp -s "$reference/$second.DBF" "$work/disk/1/converted/$first.DBF" ||
    fail "disk/1/converted/$first.DBF is not the conversion of $second"
  ;;

groff)
  prefix=$(install_prefix)
  for page in "${PAGES[@]}"; do
    file=$prefix/share/man/man1/$page
    [ -f "$file" ] || { fail "$page is not installed"; continue; }
    gzip -t "$file" || { fail "$page is not gzip-compressed"; continue; }
    # The default device and the terminal's UTF-8 device that man uses.
    for device in ps utf8; do
      status=0
      warnings=$(gzip -dc "$file" | groff -man -ww -z -T"$device" 2>&1) || status=$?
      [ "$status" -eq 0 ] || fail "groff -T$device $page exited with $status"
      [ -z "$warnings" ] || fail "groff -T$device $page:"$'\n'"$warnings"
    done
  done
  ;;

man)
  notice=$3
  prefix=$(install_prefix)
  # page | text the rendered page must hold, in UTF-8
  while IFS='|' read -r page expected; do
    file=$prefix/share/man/man1/$page
    status=0
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" >"$scratch/rendered" 2>"$scratch/man.err" || status=$?
    [ "$status" -eq 0 ] || fail "man -l $page exited with $status: $(cat "$scratch/man.err")"
    [ -s "$scratch/man.err" ] && fail "man -l $page: $(cat "$scratch/man.err")"
    grep -qF -- "$expected" "$scratch/rendered" || fail "man -l $page does not show \"$expected\""
  done <<EOF
upgrade_en.1.gz|upgrade_en - convert a dBase II data file into a dBase III data file
upgrade_en.1.gz|Runtime error NNN at SSSS:OOOO.
upgrade_en.1.gz|upgrade_en --help | --version
upgrade_en.1.gz|$notice
upgrade_de.1.gz|Bitte umbenennen und nochmal versuchen!
upgrade_de.1.gz|Letzte Änderung:                 12.7.1982
upgrade_de.1.gz|Größe des dBase-III-Headers:     225 Bytes
upgrade_de.1.gz|ÜBERSICHT
upgrade_de.1.gz|upgrade_de --help | --version
upgrade_de.1.gz|$notice
EOF
  ;;

deb)
  version=$3
  source=$4
  deb=$(make_package)
  # The README names the file that cpack writes.
  grep -qF -- "cpack -G DEB                   # writes $(basename "$deb")" "$source/README.md" ||
    fail "README.md does not name $(basename "$deb") as cpack's output"
  [ "$(dpkg-deb -f "$deb" Package)" = dbase2-upgrade ] || fail "package name $(dpkg-deb -f "$deb" Package)"
  case $(dpkg-deb -f "$deb" Version) in
    "$version"|"$version"-*) ;;
    *) fail "package version $(dpkg-deb -f "$deb" Version), project $version" ;;
  esac
  for field in Maintainer Description Section Depends; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
  done
  # Every shared library the packaged programs load must come from a package
  # that Depends names.
  depends=$(dpkg-deb -f "$deb" Depends)
  tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | sort -u >"$scratch/depends"
  dpkg-deb -x "$deb" "$scratch/root"
  for program in "${PROGRAMS[@]}"; do
    binary=$scratch/root/usr/bin/$program
    [ -x "$binary" ] || { fail "the package has no executable $program"; continue; }
    for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      # "name => path (address)", or "path (address)" for the dynamic loader.
      path=$(ldd "$binary" | awk -v name="$library" '
        $1 == name && $2 == "=>" { print $3; exit }
        $1 ~ ("/" name "$") { print $1; exit }') || true
      owner=""
      if [ -n "$path" ]; then
        for candidate in "$path" "/usr$path" "$(readlink -f "$path")"; do
          owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/[:,].*//p') && [ -n "$owner" ] && break
        done
      fi
      if [ -z "$owner" ]; then
        fail "$program needs $library ($path), which no package provides"
      elif ! grep -qxF -- "$owner" "$scratch/depends"; then
        fail "$program needs $library from $owner, which Depends does not name: $depends"
      fi
    done
  done
  # The files, without the directories.
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$scratch/files"
  # Completions go where bash-completion's own pkg-config file says.
  completions=.$(pkg-config --variable=completionsdir bash-completion)
  printf '%s\n' "${PROGRAMS[@]/#/./usr/bin/}" "${PROGRAMS[@]/#/$completions/}" \
    ./usr/share/doc/dbase2-upgrade/changelog.Debian.gz ./usr/share/doc/dbase2-upgrade/copyright \
    ./usr/share/lintian/overrides/dbase2-upgrade \
    "${PAGES[@]/#/./usr/share/man/man1/}" | sort >"$scratch/wanted"
  diff -u "$scratch/wanted" "$scratch/files" >&2 || fail "the package holds other files than it should"
  # The copyright file: machine-readable, the authors, and LICENSE's
  # permission text word for word.
  doc=$scratch/root/usr/share/doc/dbase2-upgrade
  head -1 "$doc/copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  grep -qE '^Copyright: [0-9]{4} the upgrade authors$' "$doc/copyright" || fail "the copyright file names no authors"
  sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$scratch/license"
  sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | diff -u - "$scratch/license" >&2 ||
    fail "the copyright file does not carry LICENSE"
  gzip -dc "$doc/changelog.Debian.gz" | head -1 | grep -qF "dbase2-upgrade ($(dpkg-deb -f "$deb" Version)) " ||
    fail "the changelog does not begin with the package's version"
  ;;

lintian)
  deb=$(make_package)
  # Debian's own checker, with its default profile: no error, no warning.
  # Status 2 means it found errors; anything else but 0 that it did not run.
  status=0
  lintian "$deb" >"$scratch/lintian.out" 2>"$scratch/lintian.err" || status=$?
  cat "$scratch/lintian.out"
  [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || fail "lintian exited with $status: $(cat "$scratch/lintian.err")"
  if grep -qE '^[EW]: ' "$scratch/lintian.out"; then fail "lintian reports errors or warnings"; fi
  ;;

*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install checks ($mode) passed"
