#!/usr/bin/env bash
# Runs a Windows program of the build under wine: ctest's emulator for the Windows build
# (CMAKE_CROSSCOMPILING_EMULATOR "wine-run.sh;<libraries folder>").
#
#   wine-run.sh LIBRARIES PROGRAM.exe ARGUMENTS...
#
# The program finds the libraries' DLLs, mingw's run-time and Qt's plug-ins through WINEPATH and
# QT_PLUGIN_PATH. Wine passes no variable beginning with QT_ to a Windows program, but passes
# WINEQT_X as QT_X: every QT_ variable of the caller (QT_QPA_PLATFORM=offscreen of the tests) is
# handed on that way. The offscreen plug-in on Windows finds fonts only in QT_QPA_FONTDIR, a folder
# of font files (scripts/test-windows makes one).
set -euo pipefail
libraries="$1"
shift
: "${WINEPREFIX:?WINEPREFIX names the wine prefix the tests run in}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
gcc_dir="$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-libgcc-file-name)")"
export WINEPATH="Z:${libraries//\//\\}\\bin;Z:${gcc_dir//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
export QT_PLUGIN_PATH="Z:$libraries/plugins"
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/liberation2}"
while IFS='=' read -r name _; do
    export "WINE$name=${!name}"
done < <(env | grep '^QT_')
exec wine "$@"
