#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from its seed corpus:
#   wav_loader, store_reader   the radio altimeter's WAVE loader and settings-file reader
#   panel_file, scenario       the panel job's two text readers
#   module_check               the module file and record checks, on mutated copies of the
#                              native build's modules (laid out inert, never run)
#   page_message               what a live panel's page sends, read into typed messages
#   lines_feed, flightgear_feed  the live panel's two UDP feeds (FlightGear's through the
#                              shipped default profile)
# Usage: run_fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]   (default 30 s, all)
# The module seeds come from GAUGE_SEED_DIR (default: build/gauges of the native build).
# Exits non-zero when a target finds a crash, a leak or an overrun; the input that
# caused it is left in BUILD_DIR/artifacts/. Each target's corpus grows in BUILD_DIR.
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build_dir=$(cd "$1" && pwd)
seconds=${2:-30}
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(wav_loader store_reader panel_file scenario module_check page_message lines_feed flightgear_feed)
fi
seed_modules=${GAUGE_SEED_DIR:-$source_dir/build/gauges}

altimeter_fuzz=$source_dir/tests/modules/radio_altimeter/fuzz
host_fuzz=$source_dir/tests/host/fuzz
module_dir=$source_dir/modules/radio_altimeter
platform_sources=("$source_dir/platform/platform_control.cpp" "$source_dir/platform/file_services.cpp"
                  "$source_dir/platform/sound_device.cpp" "$source_dir/platform/sound_recording.cpp"
                  "$source_dir/platform/sound_control.cpp")
host_sources=("$source_dir"/host/{element_binding,element_state,element_update,elf_image,host_services,input_file,module_check,module_file,module_image,module_loading,module_pictures,mouse_hits,panel_host,sim_state}.cpp
              "$source_dir"/host/job/{text_file,panel_file,scenario}.cpp "$source_dir"/framework/{simvars,calibration}.cpp
              "$source_dir"/support/quoted_text.cpp "$source_dir"/formats/{dib,bitmap_blob}.cpp)
live_fuzz=$source_dir/tests/live/fuzz
live_sources=("$source_dir"/host/live/{feeds,page_messages}.cpp "$source_dir"/host/job/{text_file,feed_values}.cpp "$source_dir"/host/input_file.cpp
              "$source_dir"/framework/simvars.cpp
              "$source_dir"/support/quoted_text.cpp)
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
       -I"$source_dir/framework" -I"$source_dir/platform" -I"$source_dir/formats" -I"$source_dir/support"
       -I"$source_dir/host" -I"$source_dir/host/job" -I"$source_dir/host/live")

declare -A sources=(
  [wav_loader]="$altimeter_fuzz/wav_loader_fuzzer.cpp $module_dir/alert_sound.cpp ${platform_sources[*]}"
  [store_reader]="$altimeter_fuzz/store_reader_fuzzer.cpp $module_dir/decision_height_store.cpp ${platform_sources[*]}"
  [panel_file]="$host_fuzz/panel_file_fuzzer.cpp ${host_sources[*]}"
  [scenario]="$host_fuzz/scenario_fuzzer.cpp ${host_sources[*]}"
  [module_check]="$host_fuzz/module_check_fuzzer.cpp ${host_sources[*]}"
  [page_message]="$live_fuzz/page_message_fuzzer.cpp ${live_sources[*]}"
  [lines_feed]="$live_fuzz/lines_feed_fuzzer.cpp ${live_sources[*]}"
  [flightgear_feed]="$live_fuzz/flightgear_feed_fuzzer.cpp $source_dir/host/job/flightgear_profile.cpp ${live_sources[*]} -lexpat"
)
declare -A includes=([wav_loader]="-I$altimeter_fuzz -I$module_dir" [store_reader]="-I$altimeter_fuzz -I$module_dir"
                     [panel_file]="-I$host_fuzz" [scenario]="-I$host_fuzz" [module_check]="-I$host_fuzz"
                     [page_message]="-I$host_fuzz" [lines_feed]="-I$host_fuzz"
                     [flightgear_feed]="-I$host_fuzz -DFLIGHTGEAR_PROFILE=\"$source_dir/host/flightgear/profiles/twin_turboprop.txt\"")

# Copies a target's seeds into its corpus (the repository's corpora stay small).
seed() {
  local corpus=$1
  case $2 in
    wav_loader) cp -n "$altimeter_fuzz"/wav_corpus/* "$corpus"/ ;;
    store_reader) cp -n "$altimeter_fuzz"/store_corpus/* "$corpus"/ ;;
    panel_file) cp -n "$host_fuzz"/panel_corpus/* "$source_dir"/host/panels/*.cfg "$corpus"/ ;;
    scenario) cp -n "$host_fuzz"/scenario_corpus/* "$source_dir"/host/scenarios/*.txt "$corpus"/ ;;
    page_message) cp -n "$live_fuzz"/page_message_corpus/* "$corpus"/ ;;
    lines_feed) cp -n "$live_fuzz"/lines_corpus/* "$corpus"/ ;;
    flightgear_feed) cp -n "$live_fuzz"/flightgear_corpus/* "$corpus"/ ;;
    module_check)
      if ! ls "$seed_modules"/Fixture*.so > /dev/null 2>&1; then
        echo "run_fuzzers: no modules in $seed_modules to seed module_check: build the native tree first" >&2
        return 1
      fi
      # The smaller modules: mutations of a few hundred kilobytes keep the runs quick.
      cp -n "$seed_modules"/Fixture*.so "$seed_modules"/Quistral.so "$seed_modules"/Zorvane.so "$corpus"/ ;;
  esac
}

# The targets write their input to a file each run; on a memory file system that costs
# no disk flushes (replacing a file by rename makes ext4 flush it).
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

status=0
mkdir -p "$build_dir/artifacts"
for target in "${targets[@]}"; do
  if [[ -z ${sources[$target]:-} ]]; then
    echo "run_fuzzers: no target $target" >&2
    exit 2
  fi
  binary=$build_dir/${target}_fuzzer
  echo "== building $target"
  # shellcheck disable=SC2086  # the lists split into files and flags
  clang++ "${flags[@]}" ${includes[$target]} -o "$binary" ${sources[$target]} -ldl
  corpus=$build_dir/corpus_$target
  mkdir -p "$corpus"
  seed "$corpus" "$target"
  echo "== running $target for ${seconds}s"
  log=$build_dir/$target.log
  if "$binary" "$corpus" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
       -artifact_prefix="$build_dir/artifacts/$target-" > "$log" 2>&1; then
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "$target: no findings, ${executions:-?} executions, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "$target: FINDING (see $log and $build_dir/artifacts/)"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 || true
    status=1
  fi
done
exit $status
