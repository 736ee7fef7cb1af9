#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when some are
# missing: with apt-get as root, otherwise it prints the one line to run.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev
          libtomlplusplus-dev nlohmann-json3-dev tmux scdoc mandoc man-db bash-completion)
if [ "${1:-}" = "--bench" ]; then packages+=(libbenchmark-dev ripgrep); fi
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
if [ "${1:-}" = "--lint" ]; then packages+=(clang-format clang-tidy); fi
if [ "${1:-}" = "--clang-libcxx" ]; then packages+=(clang libc++-dev libc++abi-dev); fi
if [ "${1:-}" = "--package" ]; then packages+=(dpkg-dev file lintian); fi
if [ "${1:-}" = "--windows" ]; then packages+=(g++-mingw-w64-x86-64 wine wine64); fi
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium nodejs)
  # Some builds of nodejs bring npm themselves, and Debian's npm conflicts with them.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Some packages are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
