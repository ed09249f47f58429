# shellcheck shell=bash
# What the two package checks share, sourced by them: the failure count,
# the CR LF text check and the runs of the unpacked programs. The sourcing
# script sets `zip`, `work`, `fixtures` and `programs`.
failures=0
fail() {
  echo "FAILED: $(basename "$zip"): $*" >&2
  failures=$((failures + 1))
}

# Whether FILE is not empty and each of its lines ends in CR LF.
crlf_only() {
  local file=$1 lines crlf_lines
  lines=$(tr -cd '\n' <"$file" | wc -c)
  crlf_lines=$(grep -c $'\r$' "$file" || true)
  [ -s "$file" ] && [ "$lines" = "$crlf_lines" ] && [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ]
}

# Each of the programs in FOLDER (shown as PREFIX in messages), started once
# through the runner that follows with no arguments, gives its usage text byte
# for byte (tests/fixtures/usage/NAME.err), nothing on standard output and
# exit code 0.
runs_from() {
  local folder=$1 prefix=$2 program name status
  shift 2
  for program in "${programs[@]}"; do
    [ -f "$folder/$program" ] || continue
    name=$(basename "${program,,}" .exe)
    status=0
    (cd "$folder" && "$@" "./$program" >"$work/out" 2>"$work/err" </dev/null) || status=$?
    [ "$status" = 0 ] || fail "$prefix$program without arguments exits with $status: $(head -c 2000 "$work/err")"
    [ ! -s "$work/out" ] || fail "$prefix$program without arguments writes to standard output"
    cmp -s "$work/err" "$fixtures/$name.err" || fail "$prefix$program gives another usage text than tests/fixtures/usage/$name.err"
  done
}
