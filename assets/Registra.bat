#!/bin/sh
# First-run set-up of the program folder. Ferrinax2 starts it once through the shell, which runs batch
# files with /bin/sh; running it again changes nothing. It checks that the printer libraries are present
# and loadable, creates "Relatorios", makes sure the marker "Arquivos/dll.reg" exists and writes what it
# found to "Registra.log". A missing library is reported, not fatal: the utility says so itself when it
# calls the library.
#
# The marker stays empty: the utility creates the same empty file right after starting this script, and
# only its existence matters.
#
# The log is Windows-1252 text with CRLF line ends, as every text file of the utility; accented letters
# are written as octal escapes so this file stays plain ASCII.

cd "$(dirname "$0")" || exit 1

log_tmp="Registra.log.tmp"
: >"$log_tmp" || exit 1

line() {
    # $1: printf format in Windows-1252 (octal escapes); the rest: its arguments.
    fmt=$1
    shift
    # shellcheck disable=SC2059
    printf "$fmt\r\n" "$@" >>"$log_tmp"
    # shellcheck disable=SC2059
    printf "$fmt\n" "$@"
}

problems=0

line 'Ferrinax2 - Registra.bat'
folder=$(pwd)
if command -v iconv >/dev/null 2>&1; then
    folder=$(printf '%s' "$folder" | iconv -f UTF-8 -t WINDOWS-1252//TRANSLIT 2>/dev/null) || folder=$(pwd)
fi
line 'Pasta do programa: %s' "$folder"

for lib in libkolvfi32.so libkolvmfd.so libkolvmfd2.so; do
    if [ ! -f "$lib" ]; then
        line 'Biblioteca %s: AUSENTE' "$lib"
        problems=$((problems + 1))
    elif [ ! -r "$lib" ]; then
        line 'Biblioteca %s: SEM PERMISS\303O DE LEITURA' "$lib"
        problems=$((problems + 1))
    elif command -v ldd >/dev/null 2>&1; then
        if ! deps=$(LC_ALL=C ldd "./$lib" 2>&1); then
            line 'Biblioteca %s: N\303O CARREGA (n\343o \351 uma biblioteca v\341lida)' "$lib"
            problems=$((problems + 1))
        else
            missing=$(printf '%s\n' "$deps" | sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found.*/\1/p' |
                tr '\n' ' ' | sed 's/ $//')
            if [ -n "$missing" ]; then
                line 'Biblioteca %s: N\303O CARREGA (depend\352ncias ausentes: %s)' "$lib" "$missing"
                problems=$((problems + 1))
            else
                line 'Biblioteca %s: OK' "$lib"
            fi
        fi
    else
        line 'Biblioteca %s: PRESENTE (carga n\343o verificada: ldd indispon\355vel)' "$lib"
    fi
done

if mkdir -p Relatorios 2>/dev/null && [ -d Relatorios ]; then
    line 'Pasta Relatorios: OK'
else
    line 'Pasta Relatorios: N\303O FOI POSS\315VEL CRIAR'
    problems=$((problems + 1))
fi

if mkdir -p Arquivos 2>/dev/null && { [ -e Arquivos/dll.reg ] || : >Arquivos/dll.reg; } 2>/dev/null; then
    line 'Marcador Arquivos\\dll.reg: OK'
else
    line 'Marcador Arquivos\\dll.reg: N\303O FOI POSS\315VEL CRIAR'
    problems=$((problems + 1))
fi

if [ "$problems" -eq 0 ]; then
    line 'Resultado: OK'
else
    line 'Resultado: %d problema(s) encontrado(s)' "$problems"
fi

mv -f "$log_tmp" Registra.log
exit 0
