# Builds PE32+ EFI images with clang++ and lld-link, alongside the host build.
# Each link writes a map beside its image (<image>.map: every symbol with
# its object), which bench/image_bytes.py reads.
#
# Image-side libraries register their sources with nsg_image_library(); the
# same sources become a host static library (for tests) and are compiled
# again for the EFI target by nsg_efi_image().

find_program(NSG_EFI_CXX NAMES clang++ clang++-14 REQUIRED)
find_program(NSG_EFI_LINK NAMES lld-link lld-link-14 REQUIRED)

# -Oz links the device path probe image (all libraries) about 7% smaller
# than -Os, and the gate image no larger; -O2 and -O1 are larger still.
set(NSG_EFI_OPT "-Oz" CACHE STRING "Optimisation flag for EFI image code")

# UEFI firmware may run images with the SSE unit off (U-Boot does), so image
# code keeps to the general registers.
set(NSG_EFI_ARCH_FLAGS_x64 -target x86_64-unknown-windows -mno-red-zone -mgeneral-regs-only)
set(NSG_EFI_ARCH_FLAGS_aa64 -target aarch64-unknown-windows)
set(NSG_EFI_MACHINE_x64 x64)
set(NSG_EFI_MACHINE_aa64 arm64)

set(NSG_EFI_COMMON_FLAGS
    -std=c++20 -ffreestanding -fshort-wchar -fno-exceptions -fno-rtti
    -mno-stack-arg-probe -fno-builtin -fno-stack-protector -ffunction-sections
    -fdata-sections -Wall -Wextra -Werror ${NSG_EFI_OPT}
    -DNSG_EFI_TARGET=1 -I${PROJECT_SOURCE_DIR})

# nsg_image_library(NAME SOURCES...): host static library NAME plus a record
# of its sources for the EFI images.
function(nsg_image_library NAME)
  add_library(${NAME} STATIC ${ARGN})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${NAME} PRIVATE -fno-exceptions -fno-rtti)
  set(_abs)
  foreach(_src IN LISTS ARGN)
    get_filename_component(_p ${_src} ABSOLUTE)
    list(APPEND _abs ${_p})
  endforeach()
  set_property(GLOBAL PROPERTY NSG_IMAGE_SOURCES_${NAME} ${_abs})
endfunction()

# nsg_efi_image(TARGET <t> OUTPUT <file.efi> SUBSYSTEM <s> ENTRY <sym>
#               [ARCH x64|aa64] [LIBRARIES <image libs>...] [SOURCES <extra>...])
function(nsg_efi_image)
  cmake_parse_arguments(IMG "" "TARGET;OUTPUT;SUBSYSTEM;ENTRY;ARCH" "LIBRARIES;SOURCES" ${ARGN})
  if(NOT IMG_ARCH)
    set(IMG_ARCH x64)
  endif()
  set(_sources)
  foreach(_lib IN LISTS IMG_LIBRARIES)
    get_property(_libsrc GLOBAL PROPERTY NSG_IMAGE_SOURCES_${_lib})
    if(NOT _libsrc)
      message(FATAL_ERROR "nsg_efi_image: ${_lib} is not an image library")
    endif()
    list(APPEND _sources ${_libsrc})
  endforeach()
  foreach(_src IN LISTS IMG_SOURCES)
    get_filename_component(_p ${_src} ABSOLUTE)
    list(APPEND _sources ${_p})
  endforeach()
  list(APPEND _sources ${PROJECT_SOURCE_DIR}/platform/CompilerRuntime.cpp)
  list(REMOVE_DUPLICATES _sources)

  set(_objdir ${CMAKE_CURRENT_BINARY_DIR}/${IMG_TARGET}.objs)
  set(_objects)
  foreach(_src IN LISTS _sources)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_src})
    set(_obj ${_objdir}/${_rel}.obj)
    get_filename_component(_dir ${_obj} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    add_custom_command(
      OUTPUT ${_obj}
      COMMAND ${NSG_EFI_CXX} ${NSG_EFI_ARCH_FLAGS_${IMG_ARCH}} ${NSG_EFI_COMMON_FLAGS}
              -MD -MF ${_obj}.d -c ${_src} -o ${_obj}
      DEPENDS ${_src}
      DEPFILE ${_obj}.d
      COMMENT "EFI ${IMG_ARCH} compile ${_rel}"
      VERBATIM)
    list(APPEND _objects ${_obj})
  endforeach()

  set(_out ${CMAKE_BINARY_DIR}/${IMG_OUTPUT})
  add_custom_command(
    OUTPUT ${_out}
    BYPRODUCTS ${_out}.map
    COMMAND ${NSG_EFI_LINK} -nologo -machine:${NSG_EFI_MACHINE_${IMG_ARCH}}
            -subsystem:${IMG_SUBSYSTEM} -entry:${IMG_ENTRY} -nodefaultlib -dll
            -opt:ref -opt:icf -merge:.rdata=.text -out:${_out} -map:${_out}.map ${_objects}
    COMMAND ${CMAKE_COMMAND} -DIMAGE=${_out} -P ${PROJECT_SOURCE_DIR}/cmake/ImageSize.cmake
    DEPENDS ${_objects} ${PROJECT_SOURCE_DIR}/cmake/ImageSize.cmake
    COMMENT "EFI link ${IMG_OUTPUT}"
    VERBATIM)
  add_custom_target(${IMG_TARGET} ALL DEPENDS ${_out})
  set_property(TARGET ${IMG_TARGET} PROPERTY NSG_IMAGE_FILE ${_out})
endfunction()
