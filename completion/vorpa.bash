# bash completion for vorpa(1): the command first, then its options and the
# kind of operand it takes (files, folders, archives); without a command
# word, and for vbzip2, vbunzip2 and vbzcat, bzip2's options and files.

# bzip2's command line: its options, and files (compressed ones to
# decompress or test).
_vorpa_bzip2() {
  local cur=$1 program=$2 i
  shift 2
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-z --compress -d --decompress -t --test -c --stdout -k --keep
      -f --force -q --quiet -v --verbose -s --small -1 -2 -3 -4 -5 -6 -7 -8 -9 --fast --best
      -T -n --threads -h --help -V --version" -- "$cur"))
    return
  fi
  local decompress=false
  [[ $program == *@(unzip|zcat)* ]] && decompress=true
  for i in "$@"; do
    case $i in
      --) break ;;
      -z | --compress) decompress=false ;;
      -d | --decompress | -t | --test) decompress=true ;;
      -[!-]*) [[ $i == *[dt]* ]] && decompress=true ;;
    esac
  done
  if $decompress; then
    _filedir '@(bz2|bz|tbz2|tbz)'
  else
    _filedir
  fi
}

_vorpa() {
  local cur prev words cword
  _init_completion || return

  local commands="compress uncompress backup restore list verify test help"
  local common="-T --threads -v --verbose -q --quiet --no-progress -h --help"
  local command="" command_at=0 bzip2=0 i
  [[ ${words[0]##*/} == vb* ]] && bzip2=1
  for ((i = 1; i < cword && !bzip2; i++)); do
    case ${words[i]} in
      compress | uncompress | backup | restore | list | verify | test | help)
        command=${words[i]} command_at=$i
        break
        ;;
      -T | --threads | -n) ((i++)) ;;
      --) bzip2=1 ;;
      -*) ;;
      *) bzip2=1 ;; # a file: bzip2's command line
    esac
  done

  case $prev in
    -T | --threads | -n)
      COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur"))
      return
      ;;
    -o | --output)
      _filedir
      return
      ;;
    --exclude | --strip-components)
      return
      ;;
    --exclude-from)
      _filedir
      return
      ;;
  esac

  if ((bzip2)); then
    _vorpa_bzip2 "$cur" "${words[0]##*/}" "${words[@]:1:cword-1}"
    return
  fi
  if [[ -z $command ]]; then
    # A command word, or bzip2's options and files.
    _vorpa_bzip2 "$cur" vorpa "${words[@]:1:cword-1}"
    if [[ $cur == -* ]]; then
      COMPREPLY+=($(compgen -W "--no-progress" -- "$cur"))
    else
      COMPREPLY+=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  if [[ $command == help ]]; then
    [[ $cur == -* ]] || COMPREPLY=($(compgen -W "${commands% help}" -- "$cur"))
    return
  fi

  local options
  case $command in
    compress | uncompress) options="-f --force -o --output -c --stdout" ;;
    backup)
      options="-f --force --no-recursion -r --recursive --exclude --exclude-from
        --ignore-failed-read --dry-run -L --dereference --one-file-system --window"
      ;;
    restore) options="-k --keep-old-files --keep-newer-files --no-times --no-same-owner
        --no-same-permissions --exclude --wildcards --strip-components --overwrite-images
        --window" ;;
    list) options="-l --long --exclude --wildcards" ;;
    verify) options="--exclude --strip-components --overwrite-images" ;;
    test) options="" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options $common" -- "$cur"))
    return
  fi

  # The operand's place among the operands so far decides its kind; options
  # before the command count as well as those after it.
  local operands=0 skip=false named=false
  for ((i = 1; i < cword; i++)); do
    if ((i == command_at)); then
      continue
    elif $skip; then
      skip=false
    elif [[ ${words[i]} == @(-T|--threads|-o|--output|--exclude|--exclude-from|--strip-components) ]]; then
      [[ ${words[i]} == @(-o|--output) ]] && named=true
      skip=true
    elif [[ ${words[i]} == @(-c|--stdout|--output=*|-[!-]*[co]*) ]]; then
      named=true
    elif [[ ${words[i]} != -* ]]; then
      operands=$((operands + 1))
    fi
  done
  case $command in
    compress) _filedir ;;
    # Any case of .bz2, the one ending it takes without -c or -o.
    uncompress) $named && _filedir || _filedir '@([bB][zZ]2)' ;;
    backup) ((operands == 0)) && _filedir -d || _filedir ;;
    restore | verify)
      if ((operands == 0)); then
        _filedir '@(pak.bz2|pak)'
      elif ((operands == 1)); then
        _filedir -d
      fi
      ;;
    list) ((operands == 0)) && _filedir '@(pak.bz2|pak)' ;;
    test) _filedir '@(bz2|bz|tbz2|tbz)' ;;
  esac
} && complete -F _vorpa vorpa vbzip2 vbunzip2 vbzcat
