# Shared by run.sh and test.sh: install what is missing, with apt-get, as root.
# shellcheck shell=bash

tavrin_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Installs the given Debian packages unless all of them are present already.
tavrin_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

TAVRIN_BUILD_PACKAGES=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev
    nlohmann-json3-dev libtomlplusplus-dev
    qt6-base-dev libgl-dev)
# A real editor for the language server's test: Neovim's built-in LSP client.
TAVRIN_EDITOR_TEST_PACKAGES=(neovim)
# A real reader of the timeline's value change dumps: GTKWave's vcd2fst and
# fst2vcd. (sigrok-cli's VCD input takes 1-bit wires only, so it is not one.)
TAVRIN_DUMP_TEST_PACKAGES=(gtkwave)
# The fuzz targets are built with clang and its libFuzzer and sanitizer runtimes.
TAVRIN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What scripts/soak.sh needs besides the build: a virtual X server, a way to
# find the window, and Python with ctypes for the X input and pixels.
TAVRIN_SOAK_PACKAGES=(xvfb xdotool python3 libx11-6 libxtst6)

# For scripts/make_screenshot.sh and make_inspector_screenshot.sh: a virtual
# display driven from the shell.
TAVRIN_PICTURE_PACKAGES=(xvfb xauth xdotool imagemagick)

# The browser edition: Emscripten (whose Node tools need acorn on NODE_PATH),
# the host's compiler for the program that writes the modules' interface for
# the page, Node.js for esbuild and the tests, Chromium for the browser tests,
# GTKWave's vcd2fst for their reading of the page's value change dump,
# Python's static file server.
TAVRIN_WEB_PACKAGES=(cmake make g++ nodejs emscripten node-acorn chromium gtkwave python3)

# Builds the browser edition into build/web/: the page, its worker, the
# WebAssembly and the Node runner (tavrin-run.mjs). Static files only.
tavrin_build_web() {
    local root jobs
    root=$(tavrin_root)
    jobs=${1:-$(nproc)}
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    if [ ! -f "$root/web/node_modules/.package-lock.json" ] ||
        [ "$root/web/package-lock.json" -nt "$root/web/node_modules/.package-lock.json" ]; then
        (cd "$root/web" && npm ci --no-audit --no-fund)
    fi
    emcmake cmake -S "$root" -B "$root/build/web-cmake" -DCMAKE_BUILD_TYPE=Release \
        -DTAVRIN_WEB=ON -DTAVRIN_GUI=OFF -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF >/dev/null
    cmake --build "$root/build/web-cmake" --parallel "$jobs" --target tavrin_web tavrin_check tavrin-run

    local out="$root/build/web" esbuild="$root/web/node_modules/.bin/esbuild"
    rm -rf "$out"
    mkdir -p "$out"
    # The module build wrote the page's interface (web/src/generated/) from the
    # C++; the type check fails where the page no longer matches it.
    (cd "$root/web" && node_modules/.bin/tsc --noEmit -p .)
    "$esbuild" "$root/web/src/main.ts" --bundle --format=esm --target=es2022 --minify \
        --log-level=warning --external:./tavrin_web.js --outfile="$out/main.js"
    "$esbuild" "$root/web/src/worker/worker.ts" --bundle --format=esm --target=es2022 --minify \
        --log-level=warning --external:./tavrin_web.js --outfile="$out/worker.js"
    "$esbuild" "$root/web/src/check_worker.ts" --bundle --format=esm --target=es2022 --minify \
        --log-level=warning --external:./tavrin_check.js --outfile="$out/check_worker.js"
    cp "$root/web/index.html" "$root/web/style.css" "$root/web/manifest.webmanifest" "$out/"
    cp "$root"/resources/board{,@2x}.png "$root"/resources/icon-{16,32,48,64,128,256}.png "$out/"
    cp "$root/build/web-cmake/web/tavrin_web.mjs" "$out/tavrin_web.js"
    cp "$root/build/web-cmake/web/tavrin_web.wasm" "$out/"
    cp "$root/build/web-cmake/web/tavrin_check.mjs" "$out/tavrin_check.js"
    cp "$root/build/web-cmake/web/tavrin_check.wasm" "$out/"
    cp "$root/build/web-cmake/cli/tavrin-run.js" "$out/tavrin-run.cjs"
    cp "$root/web/node/tavrin-run.mjs" "$out/"
    tavrin_copy_listed "$out/examples" "$root"/examples/*.asm
    # The examples' exercises, for the check pane.
    tavrin_copy_listed "$out/exercises" "$root"/examples/exercises/*.toml
    tavrin_build_service_worker "$out"
}

# The VS Code extension (editors/vscode/) needs Node.js for its npm tools.
TAVRIN_VSCODE_PACKAGES=(cmake make g++ nodejs)

# Builds the VS Code extension into build/vscode/tavrin-<version>.vsix. Its
# grammar and language configuration are written by write_editor_language,
# built in the CMake build folder given; its client is type-checked and
# bundled. Only npm ci reaches the network: vsce packs offline and, its
# standard input closed, cannot wait on a question.
tavrin_build_vscode() {
    local root build extension out
    root=$(tavrin_root)
    build=$1
    extension="$root/editors/vscode"
    out="$root/build/vscode"
    if [ ! -f "$extension/node_modules/.package-lock.json" ] ||
        [ "$extension/package-lock.json" -nt "$extension/node_modules/.package-lock.json" ]; then
        (cd "$extension" && npm ci --no-audit --no-fund)
    fi
    cmake --build "$build" --parallel "$(nproc)" --target write_editor_language
    rm -rf "$extension/generated" "$extension/dist" "$out"
    mkdir -p "$extension/generated" "$out"
    "$build/editors/write_editor_language" "$extension/generated"
    cp "$root/resources/icon-128.png" "$extension/generated/icon.png"
    (cd "$extension" && node_modules/.bin/tsc --noEmit -p .)
    local node_modules_bin
    node_modules_bin="$extension/node_modules/.bin"
    "$node_modules_bin/esbuild" "$extension/src/extension.ts" --bundle --platform=node \
        --format=cjs --target=node18 --minify --log-level=warning --external:vscode \
        --outfile="$extension/dist/extension.js"
    # The project names no licence and no public repository; vsce would ask.
    (cd "$extension" && "$node_modules_bin/vsce" package --no-dependencies --skip-license \
        --allow-missing-repository --out "$out/" </dev/null)
}

# Copies files into a folder of the page with an index.json of their names.
tavrin_copy_listed() {
    local dir=$1 names=() file
    shift
    mkdir -p "$dir"
    for file in "$@"; do
        cp "$file" "$dir/"
        names+=("\"$(basename "$file")\"")
    done
    (IFS=,; echo "[${names[*]}]") >"$dir/index.json"
}

# The service worker goes last: it is built with the list of every file the
# page may ask for (the Node runner's are not among them) and a version made
# from their contents, so that each build brings a service worker of its own.
tavrin_build_service_worker() {
    local out=$1 root files version
    root=$(tavrin_root)
    files=$(cd "$out" && find . -type f ! -name 'tavrin-run.*' ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
    version=$(cd "$out" && echo "$files" | xargs sha256sum | sha256sum | cut -c1-16)
    "$root/web/node_modules/.bin/esbuild" "$root/web/src/service_worker.ts" --bundle --format=iife \
        --target=es2022 --minify --log-level=warning --define:TAVRIN_BUILD="\"$version\"" \
        --define:TAVRIN_FILES="$(echo "$files" | node -e \
            'console.log(JSON.stringify(require("fs").readFileSync(0, "utf8").split("\n").filter(Boolean)))')" \
        --outfile="$out/sw.js"
}
