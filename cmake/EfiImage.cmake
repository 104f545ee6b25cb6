# SPDX-License-Identifier: MIT
# Builds PE32+ EFI images with clang++ and lld-link, alongside the host build.
# Each link writes a map beside its image (<image>.map: every symbol with
# its object), which bench/image_bytes.py reads.
#
# Image-side libraries register their sources with nsg_image_library(); the
# same sources become a host static library (for tests, tools and the shared
# C library) and are compiled again for the EFI target by nsg_efi_image().
# With NSG_EFI_IMAGES off, nsg_efi_image() defines nothing and neither clang
# nor lld-link is looked for.

# nsg_image_library(NAME SOURCES...): host static library NAME plus a record
# of its sources for the EFI images. The host objects are position
# independent and hide their symbols, so that the shared C library can be
# linked from them and export only its own interface.
function(nsg_image_library NAME)
  add_library(${NAME} STATIC ${ARGN})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${NAME} PRIVATE -fno-exceptions -fno-rtti)
  set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  set(_abs)
  foreach(_src IN LISTS ARGN)
    get_filename_component(_p ${_src} ABSOLUTE)
    list(APPEND _abs ${_p})
  endforeach()
  set_property(GLOBAL PROPERTY NSG_IMAGE_SOURCES_${NAME} ${_abs})
endfunction()

# nsg_efi_image()'s options, one-value and multi-value keywords.
set(_nsg_image_options INSTALL)
set(_nsg_image_values TARGET OUTPUT SUBSYSTEM ENTRY ARCH)
set(_nsg_image_lists LIBRARIES SOURCES)

# A build that makes no images may still install those another build of the
# same sources made: the images are the same files for every host machine,
# so a package for another machine takes them from the host's build
# (NSG_EFI_IMAGES_FROM, that build's folder) instead of building them again.
set(NSG_EFI_IMAGES_FROM "" CACHE PATH
    "With NSG_EFI_IMAGES off: the build folder whose EFI images are installed")
if(NOT NSG_EFI_IMAGES)
  function(nsg_efi_image)
    cmake_parse_arguments(IMG "${_nsg_image_options}" "${_nsg_image_values}" "${_nsg_image_lists}"
                          ${ARGN})
    # The images need to be there only when installing (or packaging).
    if(IMG_INSTALL AND NSG_EFI_IMAGES_FROM)
      install(FILES ${NSG_EFI_IMAGES_FROM}/${IMG_OUTPUT} DESTINATION ${NSG_IMAGE_INSTALL_DIR}
              COMPONENT images)
    endif()
  endfunction()
  return()
endif()

find_program(NSG_EFI_CXX NAMES clang++ clang++-14 REQUIRED)
find_program(NSG_EFI_LINK NAMES lld-link lld-link-14 REQUIRED)

# -Oz links the device path probe image (all libraries) about 7% smaller
# than -Os, and the gate image no larger; -O2 and -O1 are larger still.
set(NSG_EFI_OPT "-Oz" CACHE STRING "Optimisation flag for EFI image code")

# The EFI toolchain as targets: nsg_efi_<arch> carries the compile options of
# image code for that architecture and its lld-link machine. UEFI firmware
# may run images with the SSE unit off (U-Boot does), so x86-64 image code
# keeps to the general registers.
foreach(_arch x64 aa64)
  add_library(nsg_efi_${_arch} INTERFACE)
  target_compile_options(
    nsg_efi_${_arch}
    INTERFACE -std=c++20 -ffreestanding -fshort-wchar -fno-exceptions -fno-rtti
              -mno-stack-arg-probe -fno-builtin -fno-stack-protector -ffunction-sections
              -fdata-sections ${NSG_WARNING_FLAGS} ${NSG_EFI_OPT} -DNSG_EFI_TARGET=1)
endforeach()
target_compile_options(nsg_efi_x64 INTERFACE -target x86_64-unknown-windows -mno-red-zone
                                             -mgeneral-regs-only)
target_compile_options(nsg_efi_aa64 INTERFACE -target aarch64-unknown-windows)
set_target_properties(nsg_efi_x64 PROPERTIES NSG_EFI_MACHINE x64)
set_target_properties(nsg_efi_aa64 PROPERTIES NSG_EFI_MACHINE arm64)

# nsg_efi_image(TARGET <t> OUTPUT <file.efi> SUBSYSTEM <s> ENTRY <sym>
#               [ARCH x64|aa64] [LIBRARIES <image libs>...] [SOURCES <extra>...]
#               [INSTALL])
# INSTALL puts the image in the package's library folder.
function(nsg_efi_image)
  cmake_parse_arguments(IMG "${_nsg_image_options}" "${_nsg_image_values}" "${_nsg_image_lists}"
                        ${ARGN})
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

  set(_toolchain nsg_efi_${IMG_ARCH})
  set(_flags $<TARGET_PROPERTY:${_toolchain},INTERFACE_COMPILE_OPTIONS>)
  set(_objdir ${CMAKE_CURRENT_BINARY_DIR}/${IMG_TARGET}.objs)
  set(_objects)
  foreach(_src IN LISTS _sources)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_src})
    set(_obj ${_objdir}/${_rel}.obj)
    get_filename_component(_dir ${_obj} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    add_custom_command(
      OUTPUT ${_obj}
      COMMAND ${NSG_EFI_CXX} ${_flags} -I${PROJECT_SOURCE_DIR} -MD -MF ${_obj}.d -c ${_src} -o
              ${_obj}
      DEPENDS ${_src}
      DEPFILE ${_obj}.d
      COMMENT "EFI ${IMG_ARCH} compile ${_rel}"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND _objects ${_obj})
  endforeach()

  set(_out ${CMAKE_BINARY_DIR}/${IMG_OUTPUT})
  add_custom_command(
    OUTPUT ${_out}
    BYPRODUCTS ${_out}.map
    COMMAND ${NSG_EFI_LINK} -nologo -machine:$<TARGET_PROPERTY:${_toolchain},NSG_EFI_MACHINE>
            -subsystem:${IMG_SUBSYSTEM} -entry:${IMG_ENTRY} -nodefaultlib -dll -opt:ref -opt:icf
            -merge:.rdata=.text -out:${_out} -map:${_out}.map ${_objects}
    COMMAND ${CMAKE_COMMAND} -DIMAGE=${_out} -P ${PROJECT_SOURCE_DIR}/cmake/ImageSize.cmake
    DEPENDS ${_objects} ${PROJECT_SOURCE_DIR}/cmake/ImageSize.cmake
    COMMENT "EFI link ${IMG_OUTPUT}"
    VERBATIM)
  add_custom_target(${IMG_TARGET} ALL DEPENDS ${_out})
  set_property(TARGET ${IMG_TARGET} PROPERTY NSG_IMAGE_FILE ${_out})
  if(IMG_INSTALL)
    install(FILES ${_out} DESTINATION ${NSG_IMAGE_INSTALL_DIR} COMPONENT images)
  endif()
endfunction()
