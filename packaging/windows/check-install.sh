#!/usr/bin/env bash
# Installs the Windows installer into a new wine prefix and checks what a user would meet: the
# installer's own records, the installed programs (version, a demo database, a document equal to
# the Debian build's, the same document over ODBC from the test server, the client's main menu) and
# an uninstall that leaves no installed file behind.
#
#   check-install.sh MSI DEBIAN_BIN WORK
#
# DEBIAN_BIN is the Debian build's program folder (despachos-db and despachos-report), WORK a
# folder this check may empty. Needs wine, msitools, pdftotext, Xvfb and xwininfo.
set -euo pipefail
msi="$(realpath "$1")"
debian_bin="$(realpath "$2")"
work="$3"

fail() {
    echo "check-install: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

rm -rf "$work"
mkdir -p "$work"
work="$(realpath "$work")"
cd "$work"

step "the installer's records"
properties="$(msiinfo export "$msi" Property)"
version="$(sed -n 's/^ProductVersion\t//p' <<< "$properties" | tr -d '\r')"
[[ "$(sed -n 's/^ProductName\t//p' <<< "$properties" | tr -d '\r')" == Despachos ]] || fail "no product name"
[[ -n "$(sed -n 's/^UpgradeCode\t//p' <<< "$properties")" ]] || fail "no upgrade code"
[[ "$version" == "$("$debian_bin/despachos-db" --version | grep -o '[0-9][0-9.]*' | head -1)" ]] ||
    fail "the installer's version $version is not the Debian build's"
msiinfo export "$msi" Shortcut | grep -q 'Despachos' || fail "no Start-menu shortcut"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The client's variables, not the caller's: no settings file of the caller reaches the programs.
unset DESPACHOS_INI XDG_CONFIG_HOME
wineserver -k 2> /dev/null || true
wine wineboot --init > /dev/null 2>&1
wineserver -w

step "installing silently"
wine msiexec /i "$msi" /qn > install.log 2>&1 || fail "msiexec /i failed: $(cat install.log)"
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Despachos"
for file in despachos.exe despachos-db.exe despachos-report.exe Qt6Core.dll qt.conf \
    plugins/platforms/qwindows.dll plugins/sqldrivers/qsqlodbc.dll fonts/LiberationSans-Regular.ttf \
    translations/qtbase_es.qm; do
    [[ -f "$installed/$file" ]] || fail "the installer did not install $file"
done
find "$installed" -type f | sed "s|^$installed/||" | sort > installed-files.txt

step "the installed programs"
program() { wine "C:\\Program Files\\Despachos\\$1" "${@:2}"; }
# The report program draws with the windows plug-in, as on a desktop: it needs a display.
on_display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
program despachos.exe --version 2> /dev/null | tr -d '\r' | grep -qF "$version" ||
    fail "despachos.exe --version does not print $version"
program despachos-db.exe init demo.db > init.log 2>&1 || fail "despachos-db.exe init failed: $(cat init.log)"
[[ -s demo.db ]] || fail "despachos-db.exe init wrote no database"

# The print moment differs between two runs; every other line of the documents must be equal.
document_text() { pdftotext "$1" - | sed -E 's/[0-9]{2}-[A-Za-z]{3}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}/(momento)/'; }
range=(--user demo --from 01-Jan-2000 --to 31-Dec-2099)
"$debian_bin/despachos-report" tiempos --source sqlite:demo.db "${range[@]}" --pdf debian.pdf 2> /dev/null
on_display wine "C:\\Program Files\\Despachos\\despachos-report.exe" tiempos --source sqlite:demo.db "${range[@]}" --pdf windows.pdf > report.log 2>&1 ||
    fail "despachos-report.exe failed: $(cat report.log)"
diff <(document_text debian.pdf) <(document_text windows.pdf) > document.diff ||
    fail "the Windows document differs from the Debian one: $(head -20 document.diff)"

step "the same document over ODBC from the test server"
"$debian_bin/despachos-db" serve demo.db --listen 127.0.0.1:0 > serve.log 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true; wineserver -k 2> /dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q 'Escuchando en' serve.log && break
    sleep 0.1
done
address="$(sed -n 's/.*Escuchando en \([0-9.]*\):\([0-9]*\).*/\1,\2/p' serve.log)"
[[ -n "$address" ]] || fail "the test server did not start: $(cat serve.log)"
# Wine's ODBC hands the calls to the host's driver manager, where the driver is FreeTDS.
DESPACHOS_ODBC_DRIVER=FreeTDS on_display wine "C:\\Program Files\\Despachos\\despachos-report.exe" tiempos --source "$address" "${range[@]}" \
    --pdf odbc.pdf > odbc.log 2>&1 || fail "despachos-report.exe over ODBC failed: $(cat odbc.log)"
diff <(document_text debian.pdf) <(document_text odbc.pdf) > odbc.diff ||
    fail "the document over ODBC differs from the Debian one: $(head -20 odbc.diff)"

step "the client's first start and main menu under Xvfb"
# The first start makes the user a demo and says so in a box of its own; a later start logs in
# from the command line and opens the main menu. xvfb-run runs its command through sh, which passes
# on no shell function: the check is a script. A wineserver started without a display keeps that
# state: the client starts with a new one, on this display.
cat > client-windows.sh << 'EOF'
wanted="$1"
wineserver -k 2> /dev/null
wineserver -w
wine "C:\\Program Files\\Despachos\\despachos.exe" -u demo -p demo -c 0 >> client.log 2>&1 &
disown
for _ in $(seq 120); do
    if xwininfo -root -tree | grep -qE "$wanted"; then
        wineserver -k 2> /dev/null || true
        wineserver -w
        exit 0
    fi
    sleep 1
done
xwininfo -root -tree | grep '"' > windows-shown.txt
exit 1
EOF
: > client.log
: > windows-shown.txt
on_display bash client-windows.sh '"Primer inicio"' ||
    fail "the client's first start showed no notice: $(cat client.log windows-shown.txt)"
# A new Windows user's regional values are not those the login needs: the first login sets them
# and asks for a new start.
on_display bash client-windows.sh '"Internacional"|"Brevalia Despachos .{1,2}"' ||
    fail "the client's first login showed neither the regional notice nor the menu: $(cat client.log windows-shown.txt)"
on_display bash client-windows.sh '"Brevalia Despachos .{1,2}"' ||
    fail "the client showed no main menu: $(cat client.log windows-shown.txt)"

step "uninstalling"
wine msiexec /x "$msi" /qn > uninstall.log 2>&1 || fail "msiexec /x failed: $(cat uninstall.log)"
wineserver -w
left="$(while read -r file; do [[ -e "$installed/$file" ]] && echo "$file"; done < installed-files.txt || true)"
[[ -z "$left" ]] || fail "the uninstall left installed files: $left"
echo "check-install: the installer, the installed programs and the uninstall are sound"
