# Completes lines in an interactive zsh, through its completion system with
# the installed completion, and prints each line as completed.
# Usage: zsh -f complete.zsh <folder of _quintaro> LINE...
# The caller bounds the whole run with timeout. After Tab the line is made
# a command that prints it (Ctrl-A, then "print -r -- LINE=" before it),
# since the screen shows the completion only in pieces.
zmodload zsh/zpty || exit 1
zpty -b shell zsh -f -i
# The prompt as drawn, "zsh%ready> ", differs from the line that sets it;
# each line is typed at a fresh prompt, as the line editor drops what came
# before it started.
zpty -w shell "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D; PS1='zsh%%ready> '"
zpty -r -m shell out '*zsh%ready> *' || exit 1
shift
for line in "$@"; do
  zpty -w -n shell "$line"$'\t'
  zpty -w shell $'\C-aprint -r -- LINE='
  zpty -r -m shell out $'*\nLINE=*zsh%ready> *' || exit 1
  done=${${out##*$'\n'LINE=}%%$'\r'*}
  print -r -- "$line: ${done% }"
done
zpty -d shell
