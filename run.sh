#!/usr/bin/env bash
# Installs what is missing, builds a release build, stages the run tree and starts Sonnwacht.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONNWACHT_TESTS=OFF
cmake --build build -j "$(nproc)"

bin=build/Sonnwacht/bin
if [ ! -x "$bin/sonnwacht" ]; then
  echo "Built into $bin:"
  ls "$bin"
  echo "The program sonnwacht is not part of this build yet."
  exit 1
fi

# Sonnwacht keeps its projects in the data folder: the working folder's path up to its first
# folder named "Sonnwacht", plus "Data". Below another folder of that name it is not ours.
here="$(pwd -P)/$bin"
walk=""
data=""
IFS=/ read -r -a parts <<< "${here#/}"
for part in "${parts[@]}"; do
  walk="$walk/$part"
  if [ "$part" = "Sonnwacht" ]; then
    data="$walk/Data"
    break
  fi
done
if [ "$data" != "$(pwd -P)/build/Sonnwacht/Data" ]; then
  echo "Warnung: Sonnwacht legt seine Projekte in $data ab, nicht in build/Sonnwacht/Data," >&2
  echo "weil ein übergeordneter Ordner \"Sonnwacht\" heißt." >&2
fi

# A project file named relative to here stays the same file once the program runs in $bin.
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then
    args+=("$(realpath "$arg")")
  else
    args+=("$arg")
  fi
done

cd "$bin"
exec ./sonnwacht "${args[@]}"
