# bash completion for upgrade_en and upgrade_de, installed under both names.
# Every argument but an option is a dBase II file: directories, and every
# file whose name does not end in .dbf in any letter case (without a target
# directory the programs refuse such a name as input, since the output takes
# it); once -t is given, .dbf files too. After -t or --target-directory,
# directories only. The options wherever one starts with "-", up to "--".

_upgrade_dbase2() {
  local cur prev words cword split
  _init_completion -s || return

  COMPREPLY=()
  if [[ $prev == -t || $prev == --target-directory ]]; then
    _filedir -d
    return
  fi
  local i target=false options=true
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --) options=false ;;
      -t* | --target-directory*) $options && target=true ;;
    esac
  done
  if $options && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-t --target-directory --help --version' -- "$cur"))
    return
  fi
  _filedir
  $target && return
  local name kept=()
  for name in "${COMPREPLY[@]}"; do
    if [[ -d $name || ${name,,} != *.dbf ]]; then
      kept+=("$name")
    fi
  done
  COMPREPLY=("${kept[@]}")
}
complete -F _upgrade_dbase2 upgrade_en upgrade_de
