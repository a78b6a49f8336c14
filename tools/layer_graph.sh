#!/usr/bin/env bash
# Prints which folders each folder links, from CMake's own target graph (--graphviz), and
# fails when a folder links one above it in the layer order below, or folders link each
# other round in a cycle. Every folder holding targets must belong to a layer.
#
# Usage: layer_graph.sh [BUILD_DIR]   (default: build/, the native preset's folder; when it
#                                      is not configured, a temporary folder is configured)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build}

# Bottom first: a folder may link its own layer and the layers before it. A layer holds
# the folders below it that are not layers themselves (modules/engine is in modules).
layers=(framework formats support platform tools modules host host/render host/job host/live tests)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
configure=(-S "$source_dir" -B "$build_dir")
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  build_dir=$work/build
  configure=(-S "$source_dir" -B "$build_dir" -G Ninja)
fi
if ! cmake "${configure[@]}" --graphviz="$work/targets.dot" > "$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  exit 2
fi

python3 - "$work/targets.dot" "$build_dir/target_folders.txt" "${layers[@]}" <<'PY'
import re
import sys

dot_path, folders_path, *layers = sys.argv[1:]
rank = {layer: index for index, layer in enumerate(layers)}

def layer_of(folder):
    # The deepest layer the folder is in.
    candidates = [layer for layer in layers if folder == layer or folder.startswith(layer + "/")]
    return max(candidates, key=len) if candidates else None

folder_of = {}
with open(folders_path) as lines:
    for line in lines:
        target, folder = line.split()
        folder_of[target] = folder

dot = open(dot_path).read()
# A node's label is its target's name, then its aliases on lines of their own.
name_of = {node: label.split("\\n")[0]
           for node, label in re.findall(r'"(node\d+)" \[ label = "([^"]*)"', dot)}
edges = set()
for source, destination in re.findall(r'"(node\d+)" -> "(node\d+)"', dot):
    source, destination = name_of[source], name_of[destination]
    # Libraries from outside the project have no folder.
    if source in folder_of and destination in folder_of:
        edges.add((source, destination))

faults = []
layer_links = {layer: set() for layer in layers}
folder_links = {}
for source, destination in sorted(edges):
    from_folder, to_folder = folder_of[source], folder_of[destination]
    from_layer, to_layer = layer_of(from_folder), layer_of(to_folder)
    for folder, layer in ((from_folder, from_layer), (to_folder, to_layer)):
        if layer is None:
            faults.append(f"{folder}/ is in no layer ({source} -> {destination})")
    if from_layer is None or to_layer is None:
        continue
    if from_folder != to_folder:
        folder_links.setdefault(from_folder, set()).add(to_folder)
    if from_layer != to_layer:
        layer_links[from_layer].add(to_layer)
        if rank[to_layer] > rank[from_layer]:
            faults.append(f"upward: {from_layer} -> {to_layer} ({source} -> {destination})")

def find_cycle():
    # Depth first; a folder met again while still on the path closes a cycle.
    state = {}
    path = []
    def visit(folder):
        state[folder] = "open"
        path.append(folder)
        for linked in sorted(folder_links.get(folder, ())):
            if state.get(linked) == "open":
                return path[path.index(linked):] + [linked]
            if linked not in state:
                cycle = visit(linked)
                if cycle:
                    return cycle
        path.pop()
        state[folder] = "done"
        return None
    for folder in sorted(folder_links):
        if folder not in state:
            cycle = visit(folder)
            if cycle:
                return cycle
    return None

width = max(len(layer) for layer in layers)
for layer in layers:
    linked = sorted(layer_links[layer], key=rank.get)
    print(f"{layer:<{width}} -> {' '.join(linked) if linked else '(nothing)'}")
cycle = find_cycle()
if cycle:
    faults.append("cycle: " + " -> ".join(cycle))
for fault in faults:
    print(f"layer_graph: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
PY
