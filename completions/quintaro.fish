# fish completion for quintaro: its options, and for a form the names that
# `quintaro --list` gives (with each form's title) as well as files.

function __quintaro_forms
    set -l program (commandline -opc)[1]
    command $program --list 2>/dev/null | string replace -r '\t[^\t]*\t' '\t'
end

complete -c quintaro -s h -l help -d 'show the help and end'
complete -c quintaro -l version -d 'show the name and version and end'
complete -c quintaro -l list -d 'list the forms that run by name and end'
complete -c quintaro -l check -r -a '(__quintaro_forms)' -d 'check that a form would run'
complete -c quintaro -l print -d 'after F10, print the active field on standard output'
complete -c quintaro -s e -l expression -x -d 'print the value of an expression'
complete -c quintaro -l eval -r -a '(__quintaro_forms)' -d 'set fields NAME=VALUE, print every field of a form'
complete -c quintaro -l json -d 'with --eval or --history: print JSON instead'
complete -c quintaro -l history -d 'print the results taken, of a form when given'
complete -c quintaro -l clear -d 'with --history: forget them instead'
complete -c quintaro -l fresh -d 'start the form from its file, not as kept'
complete -c quintaro -a '(__quintaro_forms)'
