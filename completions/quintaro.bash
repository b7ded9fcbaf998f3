# bash completion for quintaro: its options, and for a form the names that
# `quintaro --list` gives as well as files.

_quintaro() {
  local cur prev words cword
  _init_completion || return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-h --help --version --list --check --print -e --expression --eval --json --history --clear --fresh' -- "$cur"))
    return
  fi
  case $prev in
    -h | --help | --version | --list | -e | --expression) return ;;
  esac

  local name names=()
  while IFS=$'\t' read -r name _; do
    [[ -n $name ]] && names+=("$name")
  done < <("$1" --list 2>/dev/null)
  COMPREPLY=($(compgen -W '"${names[@]}"' -- "$cur"))
  _filedir
} &&
  complete -F _quintaro quintaro
