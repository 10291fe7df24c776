# Bash completion for t2mf: its options, the sound types of --audio-type,
# and files for every other word (the event text, the MIDI file, and the
# files the options name).

# Completes the word under the cursor for t2mf.
_t2mf() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    --audio-type)
      mapfile -t COMPREPLY < <(compgen -W "wav flac ogg opus mp3" -- "$cur")
      return
      ;;
    --gain)
      # A number of the user's own.
      COMPREPLY=()
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "-h --help --version --roll --wav --audio --audio-type
      --gain --play --soundfont" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _t2mf t2mf
