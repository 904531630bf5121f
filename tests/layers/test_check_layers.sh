#!/usr/bin/env bash
# scripts/check-layers on a scratch copy of the tree: the copy as it is passes, and each
# include below, put at the top of a file of the copy, is refused at that line.
# Usage: test_check_layers.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d /tmp/kavolt-layers.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts"
cp "$source_dir/scripts/check-layers" "$scratch/scripts/"
cp -r "$source_dir/cmake" "$scratch/"
for folder in $(awk '/^[a-z]/ {print $1}' "$source_dir/cmake/layers.txt"); do
  cp -r "$source_dir/$folder" "$scratch/"
done

if ! out=$("$scratch/scripts/check-layers" 2>&1); then
  echo "FAIL: the unchanged tree is refused:" >&2
  echo "$out" >&2
  exit 1
fi

# file of the copy | include put at its first line
probes=(
  'instrument/Reading.cpp|#include <QWidget>'
  'measure/Calibration.cpp|#include "QtCore/QString"'
  'meters/Band.cpp|#include "../ui/Rows.h"'
  'generator/Sine.cpp|#include "pulse/simple.h"'
  'tools/Trend.cpp|#include <QtWidgets/QWidget>'
  'measure/Sweep.cpp|#include "../common/Numeric.h"'
  'measure/FftAnalysis.cpp|#include <pulse/simple.h>'
  'common/Numeric.h|#include <unistd.h>'
  'audioio/TAudioIO.cpp|#include "vcl/TPanel.h"'
)
failed=0
for probe in "${probes[@]}"; do
  file=${probe%%|*}
  line=${probe#*|}
  cp "$scratch/$file" "$scratch/$file.orig"
  { echo "$line"; cat "$scratch/$file.orig"; } >"$scratch/$file"
  status=0
  out=$("$scratch/scripts/check-layers" 2>&1) || status=$?
  mv "$scratch/$file.orig" "$scratch/$file"
  if [ "$status" -eq 0 ] || ! grep -q "^$file:1: " <<<"$out"; then
    echo "FAIL: $line in $file passed (exit $status):" >&2
    echo "$out" >&2
    failed=1
  else
    echo "refused: $line in $file: $(grep "^$file:1: " <<<"$out")"
  fi
done

# A library folder the table does not name.
mkdir "$scratch/newlayer"
touch "$scratch/newlayer/CMakeLists.txt"
if out=$("$scratch/scripts/check-layers" 2>&1) || ! grep -q "newlayer/ has no row" <<<"$out"; then
  echo "FAIL: a folder without a row passed:" >&2
  echo "$out" >&2
  failed=1
fi
exit "$failed"
