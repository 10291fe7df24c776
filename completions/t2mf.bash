# Bash completion for t2mf: its options, and files for every other word
# (the event text, the MIDI file, and the files the options name).

# Completes the word under the cursor for t2mf.
_t2mf() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "-h --help --version --roll --wav --soundfont" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _t2mf t2mf
