# SPDX-License-Identifier: MIT
# bash completion for devpath(1): the subcommands, then each one's options;
# boot has subcommands of its own.
_devpath() {
  local cur prev words cword
  _init_completion || return

  local subcommands="to-text node-to-text from-text node-from-text load-option boot-entries
    make-load-option boot path-of esp"
  local boot_subcommands="create delete order next timeout activate deactivate set-path set-label
    set-optional-data dedupe find"
  local sub="" boot_sub="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -*) ;;
      *)
        if [[ -z $sub ]]; then
          sub=${words[i]}
          [[ $sub == boot ]] || break
        else
          boot_sub=${words[i]}
          break
        fi
        ;;
    esac
  done

  case $prev in
    --file | --out | --path-file | --disk | --mountinfo | --varstore)
      _filedir
      return
      ;;
    --partition)
      COMPREPLY=($(compgen -f -- "${cur:-/dev/}"))
      return
      ;;
    --sector-size)
      COMPREPLY=($(compgen -W "512 4096" -- "$cur"))
      return
      ;;
    --efivarfs | --sysfs | --procfs)
      _filedir -d
      return
      ;;
    --netdev)
      COMPREPLY=($(compgen -W "$(ls /sys/class/net 2>/dev/null)" -- "$cur"))
      return
      ;;
    --block)
      COMPREPLY=($(compgen -W "$(ls /sys/class/block 2>/dev/null)" -- "$cur"))
      return
      ;;
    --kind)
      COMPREPLY=($(compgen -W "boot driver sysprep platform-recovery" -- "$cur"))
      return
      ;;
    --category)
      COMPREPLY=($(compgen -W "boot app" -- "$cur"))
      return
      ;;
  esac

  local option="--description --path --path-file --optional-data --optional-data-text --inactive --hidden
    --category --lenient"
  local change="--efivarfs --varstore --dry-run --help"
  local loader="--file --disk --part --partition --loader --sector-size --no-check-loader
    --mountinfo"
  local opts
  case $sub in
    "") opts="$subcommands --help --version" ;;
    to-text | node-to-text) opts="--display-only --shortcuts --file --help" ;;
    from-text | node-from-text) opts="--out --lenient --help" ;;
    load-option) opts="--with-attributes --efivarfs --json --help" ;;
    boot-entries) opts="--efivarfs --varstore --kind --json --help" ;;
    make-load-option) opts="$option --out --with-attributes --help" ;;
    path-of) opts="--disk --part --partition --loader --sector-size --no-check-loader --mountinfo
      --full --block --netdev --ipv4 --ipv6 --uri --sysfs --procfs --json --help" ;;
    esp) opts="--all --json --mountinfo --help" ;;
    boot)
      case $boot_sub in
        "") opts="$boot_subcommands --help" ;;
        create) opts="${option/--description/--label} $loader --netdev --ipv4 --ipv6 --uri --sysfs
          --procfs --ensure --first --last --before --next $change" ;;
        order) opts="--force $change" ;;
        next) opts="--force --clear $change" ;;
        timeout) opts="--clear $change" ;;
        set-path) opts="--path --path-file --lenient $loader $change" ;;
        set-optional-data) opts="--hex --text --clear $change" ;;
        find) opts="--path --path-file --lenient --label $loader --efivarfs --json --help" ;;
        *) opts="$change" ;;
      esac
      ;;
  esac
  if [[ ($sub == load-option || $sub == path-of) && $cur != -* ]]; then
    _filedir
    return
  fi
  COMPREPLY=($(compgen -W "$opts" -- "$cur"))
}
complete -F _devpath devpath
