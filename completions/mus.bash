# Bash completion for mus: its options, the values of those that take one
# of a fixed set, score files, and folders where a folder is expected (-d,
# and with --each the further outputs). Needs bash 4.4 or later only.

# Completes the word under the cursor for mus.
_mus() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--channel=3" reaches us as "--channel" "=" "3".
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local each="" word
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == "--" ]] && { _mus_files "$cur"; return; }
    [[ $word == "--each" ]] && each=1
  done

  case $prev in
    -o | --output | --events)
      _mus_files "$cur"
      return
      ;;
    -d | --directory | --html)
      _mus_folders "$cur"
      return
      ;;
    --roll | --wav | --musicxml | --audio)
      # With --each these name folders, else files.
      if [[ -n $each ]]; then _mus_folders "$cur"; else _mus_files "$cur"; fi
      return
      ;;
    --soundfont)
      _mus_files "$cur"
      return
      ;;
    -c | --channel)
      _mus_words "$cur" "$(echo {1..16})"
      return
      ;;
    -p | --program | -v | --volume)
      _mus_words "$cur" "$(echo {0..127})"
      return
      ;;
    -s | --octave-shift)
      _mus_words "$cur" "$(echo {-10..10})"
      return
      ;;
    --audio-type)
      _mus_words "$cur" "wav flac ogg opus mp3"
      return
      ;;
    -t | --tempo | -j | --jobs | --gain | --key | --title | --name)
      # A number or a text of the user's own.
      COMPREPLY=()
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    _mus_words "$cur" "-h --help --version --each -o --output -d --directory
      -t --tempo --events --transcript -q --quiet -j --jobs -u --update
      -n --no-clobber --dry-run --name --roll --wav --soundfont --musicxml
      --audio --audio-type --gain --play --html --check --strict --json
      --key --title -c --channel -p --program -s --octave-shift -v --volume"
  else
    _mus_files "$cur"
  fi
}

# COMPREPLY: the words of the list $2 that start with $1.
_mus_words() {
  mapfile -t COMPREPLY < <(compgen -W "$2" -- "$1")
}

# COMPREPLY: files and folders that start with $1.
_mus_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

# COMPREPLY: folders that start with $1.
_mus_folders() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$1")
}

complete -F _mus mus
