# SPDX-License-Identifier: MIT
# Sourced by the fuzz scripts: the target names and the dictionary of each.
# ROOT and DATA must be set before fuzz_dict is called.
FUZZ_TARGETS="node_from_text path_from_text path_to_text format numeric_text image_loader boot_entries disk_table uboot_variable_file c_api"

# No input may take longer than this many seconds.
FUZZ_TIMEOUT=1

# Prints the libFuzzer options target $1 runs with besides the dictionary:
# the device path targets reach inputs long enough (256 KiB) for the cost of
# a long path to show.
fuzz_options() {
  case $1 in
    node_from_text | path_from_text | path_to_text) echo "-timeout=$FUZZ_TIMEOUT -max_len=262144" ;;
    *) echo "-timeout=$FUZZ_TIMEOUT" ;;
  esac
}

# Prints the dictionary file of target $1, or nothing when it has none.
fuzz_dict() {
  case $1 in
    node_from_text | path_from_text) echo "$DATA/dict/devicepath.dict" ;;
    format) echo "$ROOT/fuzz/dict/format.dict" ;;
    numeric_text) echo "$ROOT/fuzz/dict/numeric.dict" ;;
    image_loader) echo "$ROOT/fuzz/dict/pe.dict" ;;
  esac
}
