# SPDX-License-Identifier: MIT
# bash completion for gate-run(1).
_gate_run() {
  local cur prev words cword
  _init_completion || return

  case $prev in
    --image)
      _filedir efi
      return
      ;;
    --efivarfs)
      _filedir -d
      return
      ;;
    --var | --var-file | --no-var)
      COMPREPLY=($(compgen -W "SecureBoot Setup NetworkStackVar" -- "$cur"))
      [[ $prev != --no-var ]] && compopt -o nospace
      return
      ;;
  esac
  COMPREPLY=($(compgen -W "--image --var --var-file --no-var --efivarfs --json --addresses --help --version" \
    -- "$cur"))
}
complete -F _gate_run gate-run
