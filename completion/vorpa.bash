# bash completion for vorpa(1): the command first, then its options and the
# kind of operand it takes (files, folders, archives).

_vorpa() {
  local cur prev words cword
  _init_completion || return

  local commands="compress uncompress backup restore list verify"
  local common="-T --threads -v --verbose -q --quiet --window -h --help"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      compress | uncompress | backup | restore | list | verify)
        command=${words[i]}
        break
        ;;
    esac
  done

  case $prev in
    -T | --threads)
      COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur"))
      return
      ;;
    -o | --output)
      _filedir
      return
      ;;
    --exclude)
      return
      ;;
    --exclude-from)
      _filedir
      return
      ;;
  esac

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local options
  case $command in
    compress | uncompress) options="-f --force -o --output -c --stdout" ;;
    backup)
      options="-f --force --no-recursion -r --recursive --exclude --exclude-from
        --ignore-failed-read --dry-run"
      ;;
    restore) options="-k --keep-old-files --keep-newer-files --no-times" ;;
    list) options="-l --long" ;;
    verify) options="" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options $common" -- "$cur"))
    return
  fi

  # The operand's place among the operands so far decides its kind.
  local operands=0 skip=false
  for ((i = i + 1; i < cword; i++)); do
    if $skip; then
      skip=false
    elif [[ ${words[i]} == @(-T|--threads|-o|--output|--exclude|--exclude-from) ]]; then
      skip=true
    elif [[ ${words[i]} != -* ]]; then
      operands=$((operands + 1))
    fi
  done
  case $command in
    compress) _filedir ;;
    uncompress) _filedir '@(bz2|BZ2|tbz2)' ;;
    backup) ((operands == 0)) && _filedir -d || _filedir ;;
    restore | verify)
      if ((operands == 0)); then
        _filedir '@(pak.bz2|pak)'
      elif ((operands == 1)); then
        _filedir -d
      fi
      ;;
    list) ((operands == 0)) && _filedir '@(pak.bz2|pak)' ;;
  esac
} && complete -F _vorpa vorpa
