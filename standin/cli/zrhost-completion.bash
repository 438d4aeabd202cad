# Bash completion for zrhost: the commands, each command's options, files or folders for the
# arguments that name them (given as "--opt value" or "--opt=value"), and the module files of the
# module folder for "zrhost modules". Names with blanks stay whole.

# The word as the shell will read it: without the opening quote of a quoted word, or without the
# backslashes that escape characters in an unquoted one.
_zrhost_dequoted() {
    local word=$1 plain= i
    if [[ $word == [\'\"]* ]]; then
        plain=${word:1}
    else
        for ((i = 0; i < ${#word}; ++i)); do
            if [[ ${word:i:1} == \\ ]]; then
                ((++i))
            fi
            plain+=${word:i:1}
        done
    fi
    printf '%s' "$plain"
}

# The folder zrhost loads modules from: $ZRHOST_MODULES; else, for an installed zrhost, the
# install's module folder beside its bin folder; else the program's own folder.
_zrhost_module_folder() {
    if [[ -n $ZRHOST_MODULES ]]; then
        printf '%s' "$ZRHOST_MODULES"
        return
    fi
    local program=${COMP_WORDS[0]/#\~/$HOME} folder
    program=$(type -P -- "$program") && program=$(readlink -f -- "$program") || return
    local bin=${program%/*}
    for folder in "$bin"/../lib*/zerith/modules "$bin"/../lib/*/zerith/modules; do
        if [[ -d $folder ]]; then
            printf '%s' "$folder"
            return
        fi
    done
    printf '%s' "$bin"
}

# One reply a line: a name with blanks is one reply.
_zrhost_replies() {
    mapfile -t COMPREPLY < <(compgen "$@")
}

_zrhost() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local prefix=
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        _zrhost_replies -W "export gallery verify list deliver modules --help --version" -- "$cur"
        return
    fi
    # "--opt=value" is three words where "=" breaks words (bash's default), else one.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 3 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        prefix=$prev=
        cur=${cur#*=}
    fi
    cur=$(_zrhost_dequoted "$cur")
    local options
    case ${COMP_WORDS[1]} in
        export) options="--to --project --content --install --temp --cancel --quiet --snapshot --strict --json --compare-contents --deliver --login --cacert --help" ;;
        gallery) options="--tabs --rows --columns --pick --cancel --snapshot --help" ;;
        verify) options="--content --original --original-content --strict --json --help" ;;
        list) options="--content --to --project --install --temp --json --strict --help" ;;
        deliver) options="--to --site --project --content --install --temp --login --cacert --help" ;;
        modules) options="--help" ;;
        *) return ;;
    esac
    case $prev in
        --to | --content | --install | --temp | --original-content)
            _zrhost_replies -d -- "$cur"
            ;;
        --snapshot | --original | --cacert)
            _zrhost_replies -f -- "$cur"
            ;;
        --project | --tabs | --rows | --columns | --pick | --site | --login | --deliver) return ;;
        *)
            if [[ -n $prefix ]]; then
                return
            elif [[ $cur == -* ]]; then
                _zrhost_replies -W "$options" -- "$cur"
            elif [[ ${COMP_WORDS[1]} == modules && $cur != */* ]]; then
                local file
                for file in "$(_zrhost_module_folder)"/*.p; do
                    if [[ -f $file && ${file##*/} == "$cur"* ]]; then
                        COMPREPLY+=("${file##*/}")
                    fi
                done
            else
                _zrhost_replies -f -- "$cur"
            fi
            return
            ;;
    esac
    COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}
complete -o filenames -F _zrhost zrhost
