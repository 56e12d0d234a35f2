# Sourced by the install tests: installs the build folder given as $1 into a temporary prefix
# ($prefix, removed at exit) and gives `fail`.
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake --install "$build" --prefix "$prefix" >/dev/null
