# bash completion for devpath(1): the subcommands, then each one's options.
_devpath() {
  local cur prev words cword
  _init_completion || return

  local subcommands="to-text node-to-text from-text node-from-text load-option boot-entries"
  local sub="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -*) ;;
      *) sub=${words[i]}; break ;;
    esac
  done

  case $prev in
    --file | --out)
      _filedir
      return
      ;;
    --efivarfs)
      _filedir -d
      return
      ;;
  esac

  local opts
  case $sub in
    "") opts="$subcommands --help --version" ;;
    to-text | node-to-text) opts="--display-only --shortcuts --file --help" ;;
    from-text | node-from-text) opts="--out --help" ;;
    load-option) opts="--with-attributes --efivarfs --json --help" ;;
    boot-entries) opts="--efivarfs --json --help" ;;
  esac
  if [[ $sub == load-option && $cur != -* ]]; then
    _filedir
    return
  fi
  COMPREPLY=($(compgen -W "$opts" -- "$cur"))
}
complete -F _devpath devpath
