# Bash completion for zrhost: the commands, each command's options, and files or folders for
# the arguments that name them.
_zrhost() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "export gallery verify list modules --help --version" -- "$cur"))
        return
    fi
    local options
    case ${COMP_WORDS[1]} in
        export) options="--to --project --content --install --temp --cancel --quiet --snapshot --strict --json --help" ;;
        gallery) options="--tabs --rows --columns --pick --cancel --snapshot --help" ;;
        verify) options="--content --original --original-content --strict --json --help" ;;
        list) options="--content --to --project --install --temp --json --strict --help" ;;
        modules) options="--help" ;;
        *) return ;;
    esac
    case $prev in
        --to | --content | --install | --temp | --original-content)
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --snapshot | --original)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --project | --tabs | --rows | --columns | --pick) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _zrhost zrhost
