# SPDX-License-Identifier: MIT
# Prints the size of a linked EFI image: cmake -DIMAGE=<file> -P ImageSize.cmake
file(SIZE "${IMAGE}" _size)
get_filename_component(_name "${IMAGE}" NAME)
math(EXPR _kib "(${_size} + 1023) / 1024")
message(STATUS "EFI image ${_name}: ${_size} bytes (${_kib} KiB)")
