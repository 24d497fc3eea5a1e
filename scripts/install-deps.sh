#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Quick when all is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang-format
    # A faster linker than the system's; the build takes it when present.
    mold
    # The optimised build's linker for what is started: packed relocations, and the code a
    # start runs laid side by side (cmake/Upex.cmake).
    lld-15
    libgtest-dev libgmock-dev libbenchmark-dev
    # The start benchmark watches for the main window through the X protocol.
    libxcb1-dev
    qt6-base-dev libgl-dev
    libcurl4-openssl-dev
    # The spectrum's Fourier transform.
    libfftw3-dev
    # The formula benchmarks' peer: an expression library (the benchmarks only).
    libmuparser-dev
    libuemf-dev
    fonts-liberation2 fonts-dejavu-core
    poppler-utils
    emf2svg librsvg2-bin imagemagick
    locales
    python3
    # numpy checks the Fourier transform against an independent one.
    python3-numpy
    # Independent references for the fits, the smoothing and the spline.
    python3-scipy
    # Independent writer and reader of RTF for the rich-text tests.
    pandoc unrtf
    # The fuzz targets (tests/fuzz, scripts/fuzz.sh) are built with clang and libFuzzer.
    clang
    # The desktop entry and MIME type the program installs are checked by the desktop's own
    # tools; the program's smoke test runs on a virtual X display.
    xvfb x11-utils xdotool desktop-file-utils libglib2.0-bin shared-mime-info
    # The X11 platform the program runs on with a display.
    qt6-qpa-plugins
    # The desktop's opener (xdg-open), which shows the help pages and the web addresses.
    xdg-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libFuzzer's runtime comes in a package of its own, named after clang's major version, that
# clang only recommends.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
if [ -n "$clang_major" ] && ! compgen -G "/usr/lib/llvm-$clang_major/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    echo "install-deps: installing libclang-rt-$clang_major-dev"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "libclang-rt-$clang_major-dev" >/dev/null
fi

# Number conversions must not follow the process locale; the tests prove it under a
# German locale, so that locale has to exist.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "install-deps: generating de_DE.UTF-8"
    "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
