# zsh_offers.zsh <function dir> <command line>...: completes at the end of
# each command line in an interactive zsh on a pseudo-terminal, with the
# completion functions of the directory, and prints one line for each: what
# completion offered, joined by "|", a match as it is and a message as
# "message:<text>".
emulate -L zsh
zmodload zsh/zpty || exit 3
local dir=$1
shift

local setup=${TMPDIR:-/tmp}/zsh_offers.$$
trap 'rm -f $setup; zpty -d offers 2>/dev/null' EXIT
cat >$setup <<SETUP
PS1= RPS1= PS2=
fpath=(${(q)dir} \$fpath)
autoload -Uz compinit
compinit -u -D
# Tab completes as complete-word does, with the hooks below around it.
_offers_complete() {
  compprefuncs=(_offers_start)
  comppostfuncs=(_offers_end)
  _main_complete
}
zle -C offers-complete complete-word _offers_complete
bindkey '^I' offers-complete
bindkey '^U' kill-whole-line
zstyle ':completion:*' list-prompt ''
typeset -ga offered

# Each match is recorded as completion adds it, each message as _message
# shows it; both then go on as they would.
compadd() {
  if (( \${argv[(I)-[OAD]*]} )); then
    builtin compadd "\$@"
    return
  fi
  local -a found
  builtin compadd -O found "\$@"
  offered+=(\$found)
  builtin compadd "\$@"
}
autoload +X _message
functions[_offers_message]=\$functions[_message]
_message() {
  local text=\${@[-1]}
  offered+=("message:\$text")
  _offers_message "\$@"
}
_offers_start() { offered=() }
_offers_end() { print -r -- "@@offered:\${(j:|:)offered}@@" }
print -r -- @@ready@@
SETUP

zpty offers zsh -f -i || exit 3
zpty -w offers "source ${(q)setup}"
local out
zpty -r -m offers out '*@@ready@@*' || exit 4

local line
for line in "$@"; do
  zpty -w -n offers "$line"$'\t'
  zpty -r -m offers out '*@@offered:*@@*' || exit 5
  out=${out##*@@offered:}
  print -r -- "${out%%@@*}"
  zpty -w offers $'\C-u'
done
