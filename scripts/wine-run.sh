#!/usr/bin/env bash
# wine-run.sh [--win32] PREFIX PROGRAM [ARGS...]
# Runs a cross-built test program under Wine in PREFIX (a folder inside the build tree),
# creating and configuring the prefix on first use. ctest uses it as the emulator.
# Without --win32 the prefix is a 64-bit one run by the 64-bit loader; with --win32 it is a
# 32-bit prefix (WINEARCH=win32) run by the 32-bit loader, for the i686 test pass.
# Programs that open windows (VANU_WINDOWED=1) run under their own Xvfb display when there is
# no DISPLAY, and take turns on a shared one (VANU_DISPLAY_LOCK, below).
# A missing Wine, Xvfb or prefix is an error, never a skip.
set -euo pipefail

loader=/usr/lib/wine/wine64
arch=win64
if [[ ${1:-} == --win32 ]]; then
  loader=/usr/lib/wine/wine
  arch=win32
  shift
fi
prefix=${1:?usage: wine-run.sh [--win32] PREFIX PROGRAM [ARGS...]}
shift
server=/usr/lib/wine/wineserver
if [[ ! -x $loader || ! -x $server ]]; then
  echo "wine-run: Wine is not installed ($loader); run scripts/bootstrap.sh" >&2
  exit 97
fi

export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINESERVER=$server WINELOADER=$loader

prepare_prefix() {
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $prefix/.vanu-ready ]]; then
    # The prefix is made in a neutral locale, whichever locale the first test runs in.
    LC_ALL=C.UTF-8 "$loader" wineboot -i >/dev/null 2>&1
    # A crashing program ends with an error instead of waiting for a click in a dialog.
    "$loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Unmanaged windows close at once under Xvfb.
    "$loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    "$server" -w
    [[ -f $prefix/system.reg ]] || { echo "wine-run: could not create the prefix $prefix" >&2; exit 98; }
    touch "$prefix/.vanu-ready"
  fi
  # A program that crashes must fail. Under Wine's default debugger (winedbg --auto, which
  # prints a backtrace) a crashed program now and then ends with status 0; with a debugger
  # command that cannot start, Wine ends it at once with the exception's code.
  if [[ ! -f $prefix/.vanu-crash-fails ]]; then
    "$loader" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /t REG_SZ /d 'vanu-no-debugger %ld %ld' /f >/dev/null 2>&1
    touch "$prefix/.vanu-crash-fails"
  fi
  # Wine's own TrueType fonts (fonts-wine) in the prefix's Fonts folder, where Wine finds them:
  # Marlett draws window glyphs such as a box's close button, Tahoma is the dialog font.
  if [[ ! -f $prefix/.vanu-fonts ]]; then
    if compgen -G '/usr/share/wine/fonts/*.ttf' >/dev/null; then
      mkdir -p "$prefix/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
      touch "$prefix/.vanu-fonts"
    fi
  fi
  # Drive M: is a folder of the build tree, for scenarios that run from a drive root.
  mkdir -p "$prefix-drive-m"
  [[ -L $prefix/dosdevices/m: ]] || ln -sfn "$prefix-drive-m" "$prefix/dosdevices/m:"
  exec 9>&-
}
prepare_prefix

if [[ ${VANU_WINDOWED:-0} == 1 && -z ${DISPLAY:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "wine-run: xvfb-run is missing; run scripts/bootstrap.sh" >&2; exit 99; }
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$loader" "$@"
fi
# Windowed programs that share one display take turns when VANU_DISPLAY_LOCK names a lock file
# (scripts/test.sh sets it for its Wine passes, which run at the same time): a message box
# opens in the middle of the screen, and a box of one program must not cover the box whose
# icon another program's robot reads from the screen. flock holds the lock itself (-o), so
# no process the program starts (such as a wineserver) keeps it.
if [[ ${VANU_WINDOWED:-0} == 1 && -n ${VANU_DISPLAY_LOCK:-} ]]; then
  exec flock -o "$VANU_DISPLAY_LOCK" "$loader" "$@"
fi
exec "$loader" "$@"
