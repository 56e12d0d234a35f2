#!/usr/bin/env bash
# installs_desktop_program.sh BUILD: installs BUILD into a temporary prefix and checks what a
# desktop finds there: both programs in bin/, a menu entry that desktop-file-validate accepts
# and that opens text files with the window, and its icon at every size of the icon theme.
# Exits 77 (skipped) without the validator.
set -euo pipefail
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is missing (Debian package desktop-file-utils)"
  exit 77
fi
. "$(dirname "$0")/installed_prefix.sh"
for program in quorvan quorvan-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program not installed"
done
"$prefix/bin/quorvan-cli" -h >/dev/null || fail "the installed quorvan-cli does not run"

entry=$prefix/share/applications/quorvan.desktop
[ -f "$entry" ] || fail "no share/applications/quorvan.desktop"
# Errors make it exit non-zero; warnings and hints are printed: none is wanted either.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
for line in 'Name=Quorvan文本处理工具' 'Exec=quorvan %f' 'Icon=quorvan' 'MimeType=text/plain;'; do
  grep -qxF "$line" "$entry" || fail "the entry lacks $line"
done
grep -qx 'Categories=.*Utility;.*' "$entry" || fail "the entry has no category Utility"

# PNG: the signature, then the IHDR chunk's width and height (big-endian) at bytes 16 to 23.
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quorvan.png
  [ -f "$icon" ] || fail "no icon of $size pixels"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
  read -r -a header <<<"$(od -An -tu1 -j16 -N8 "$icon")"
  width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
  height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$icon is ${width}x$height"
done
echo "installed and valid: bin/quorvan, bin/quorvan-cli, the menu entry, 8 icon sizes"
