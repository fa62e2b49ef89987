# fish completion for a cuekit program. The one file is installed once for
# each program, as <program>.fish, and completes the program it is named for.
#
# The arguments are numbers, which cannot be completed: on an empty word the
# completion lists the argument due next and, as a second entry so that
# nothing is inserted, what it means, both from the program's own --help
# ("  <start>  time of the first step"). The first word also completes to
# --help and --version. After a redirection fish completes file names itself.

set -l program (string replace -r '^.*/' '' -- (status current-filename) | string replace -r '\.fish$' '')

# The argument due at the end of the command line, and what it means.
function __cuekit_argument_due
    # The words before the cursor; commandline -o would keep the target of a
    # redirection but not its operator, so the words are split here. A word
    # ending in < or > is a redirection whose target follows; one with < or
    # > inside carries its target. No number has either.
    set -l line (string match -ar '\S+' -- (commandline -pc))
    set -l program $line[1]
    set -l words
    set -l target_next 0
    for word in $line[2..-1]
        if test $target_next = 1
            set target_next 0
        else if string match -qr '[<>]$' -- $word
            set target_next 1
        else if not string match -qr '[<>]' -- $word
            set -a words $word
        end
    end
    if set -q words[1]
        switch $words[1]
            case --
                set -e words[1]
            case --help --version
                return
        end
    end
    set -l position (math (count $words) + 1)
    set -l names
    set -l about
    for line in ($program --help 2>/dev/null)
        if set -l parts (string match -r '^  (<[^>]+>)  +(.*)$' -- $line)
            set -a names $parts[2]
            set -a about $parts[3]
        end
    end
    if test $position -le (count $names)
        printf '%s\n' $names[$position] "($about[$position])"
    end
end

complete -c $program -f
complete -c $program -n '__fish_is_first_token' -l help -d 'print the usage and what each argument means'
complete -c $program -n '__fish_is_first_token' -l version -d 'print the version and the licence'
complete -c $program -n 'test -z (commandline -ct)' -a '(__cuekit_argument_due)'
