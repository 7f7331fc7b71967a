#!/usr/bin/env bash
# usage: windows_imports_test.sh OBJDUMP BIN_DIR TOOL...: each .exe imports
# only libraries that every Windows has, so that it runs on its own, copied
# anywhere (no zlib1.dll or libstdc++ DLL beside it).
set -u
objdump=$1
bin=$2
shift 2
failed=0
for tool in "$@"; do
  if ! "$objdump" -p "$bin/$tool.exe" >/dev/null; then
    echo "cannot read $bin/$tool.exe"
    failed=1
    continue
  fi
  while IFS= read -r dll; do
    case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
      kernel32.dll | msvcrt.dll | ole32.dll | shell32.dll | user32.dll | advapi32.dll | windowscodecs.dll) ;;
      *) echo "$tool.exe needs $dll, which Windows does not have of its own"; failed=1 ;;
    esac
  done < <("$objdump" -p "$bin/$tool.exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
[ "$failed" -eq 0 ] && echo "every tool runs on its own"
exit "$failed"
