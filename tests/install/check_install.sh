#!/usr/bin/env bash
# Checks an installation of the build: the programs run from the install
# prefix, the manual pages format without warnings and render, and the
# Debian package holds programs and pages.
#
#   check_install.sh run BUILD_DIR SAMPLE.DB2
#   check_install.sh groff BUILD_DIR
#   check_install.sh man BUILD_DIR
#   check_install.sh deb BUILD_DIR VERSION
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

PAGES=(upgrade_en.1 upgrade_de.1)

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
    # A new session has no controlling terminal: the dialogue goes to
    # standard error, and the name comes from the command line.
    (cd "$work" && setsid --wait "$prefix/bin/$program" customers.db2 \
      </dev/null >"$scratch/$program.out" 2>"$scratch/$program.err") || status=$?
    [ "$status" -eq 0 ] || fail "$program exited with $status"
    [ -s "$scratch/$program.out" ] && fail "$program wrote to standard output: $(cat "$scratch/$program.out")"
    grep -qxF -- "$closing" "$scratch/$program.err" ||
      fail "$program: no line \"$closing\" in the dialogue:"$'\n'"$(cat "$scratch/$program.err")"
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

groff)
  prefix=$(install_prefix)
  for page in "${PAGES[@]}"; do
    file=$prefix/share/man/man1/$page
    [ -f "$file" ] || { fail "$page is not installed"; continue; }
    # The default device and the terminal's UTF-8 device that man uses.
    for device in ps utf8; do
      status=0
      warnings=$(groff -man -ww -z -T"$device" "$file" 2>&1) || status=$?
      [ "$status" -eq 0 ] || fail "groff -T$device $page exited with $status"
      [ -z "$warnings" ] || fail "groff -T$device $page:"$'\n'"$warnings"
    done
  done
  ;;

man)
  prefix=$(install_prefix)
  # page | text the rendered page must hold, in UTF-8
  while IFS='|' read -r page expected; do
    file=$prefix/share/man/man1/$page
    status=0
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" >"$scratch/rendered" 2>"$scratch/man.err" || status=$?
    [ "$status" -eq 0 ] || fail "man -l $page exited with $status: $(cat "$scratch/man.err")"
    [ -s "$scratch/man.err" ] && fail "man -l $page: $(cat "$scratch/man.err")"
    grep -qF -- "$expected" "$scratch/rendered" || fail "man -l $page does not show \"$expected\""
  done <<'EOF'
upgrade_en.1|upgrade_en - convert a dBase II data file into a dBase III data file
upgrade_en.1|Runtime error NNN at SSSS:OOOO.
upgrade_de.1|Bitte umbenennen und nochmal versuchen!
upgrade_de.1|Letzte Änderung:                 12.7.1982
upgrade_de.1|Größe des dBase-III-Headers:     225 Bytes
upgrade_de.1|ÜBERSICHT
EOF
  ;;

deb)
  version=$3
  packages=$scratch/packages
  (cd "$build" && cpack -G DEB -B "$packages" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
  debs=("$packages"/*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { fail "cpack made no single .deb: ${debs[*]}"; exit 1; }
  deb=${debs[0]}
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
  for program in upgrade_de upgrade_en; do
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
  printf '%s\n' ./usr/bin/upgrade_de ./usr/bin/upgrade_en \
    ./usr/share/man/man1/upgrade_de.1 ./usr/share/man/man1/upgrade_en.1 >"$scratch/wanted"
  diff -u "$scratch/wanted" "$scratch/files" >&2 || fail "the package holds other files than the programs and pages"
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
