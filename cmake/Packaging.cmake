# SPDX-License-Identifier: MIT
# The Debian packages, one per component group as Debian practice splits a
# program with a shared library:
# - networkstackgate: the tools, the driver images (x86-64 and AArch64), the
#   manual pages and the bash completions (components tools and images);
# - libnsgdevpath1: the shared library alone (component library), named
#   after its soname, with an ldconfig trigger;
# - libnsgdevpath-dev: the header, the .so link, the pkg-config file and the
#   CMake package (component development).
# The tools link the library statically and need none of the other two.
# Each package carries the copyright file and a Debian changelog.
set(NSG_PACKAGE_NAME networkstackgate)
set(NSG_LIBRARY_PACKAGE libnsgdevpath${PROJECT_VERSION_MAJOR})
set(NSG_DEV_PACKAGE libnsgdevpath-dev)
# A placeholder address in a reserved domain: the field must hold one.
set(NSG_MAINTAINER "NetworkStackGate developers <maintainers@networkstackgate.invalid>")

# The Debian changelog, dated by SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP NSG_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.in ${PROJECT_BINARY_DIR}/changelog.Debian
               @ONLY)
find_program(NSG_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.Debian.gz
  COMMAND ${NSG_GZIP} -9n -c ${PROJECT_BINARY_DIR}/changelog.Debian >
          ${PROJECT_BINARY_DIR}/changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/changelog.Debian)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.Debian.gz)

foreach(_pair "${NSG_PACKAGE_NAME};tools" "${NSG_LIBRARY_PACKAGE};library"
              "${NSG_DEV_PACKAGE};development")
  list(GET _pair 0 _package)
  list(GET _pair 1 _component)
  set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${_package})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${_docdir} RENAME copyright
          COMPONENT ${_component})
  install(FILES ${PROJECT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${_docdir}
          RENAME changelog.gz COMPONENT ${_component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${NSG_PACKAGE_NAME}
        COMPONENT tools)

# The library's package tells dpkg to run ldconfig once, after all
# packages are unpacked.
file(WRITE ${PROJECT_BINARY_DIR}/deb-library/triggers "activate-noawait ldconfig\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NSG_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "NetworkStackGate developers")
set(CPACK_PACKAGE_CONTACT ${NSG_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools images library development)
set(CPACK_COMPONENT_TOOLS_GROUP runtime)
set(CPACK_COMPONENT_IMAGES_GROUP runtime)
set(CPACK_COMPONENT_LIBRARY_GROUP library)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build (the arm64 packages) is packaged for the machine it was
# compiled for: the Debian architecture of the compiler's GNU type, which
# dpkg-shlibdeps is told too (through the environment cpack gives it), so
# that it reads the binaries with that machine's objdump and finds their
# libraries in that machine's multiarch folders (Debian's libc6:arm64,
# libstdc++6:arm64, libblkid1:arm64).
if(CMAKE_CROSSCOMPILING)
  find_program(NSG_DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
  execute_process(
    COMMAND ${NSG_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE NSG_DEBIAN_ARCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${NSG_DEBIAN_ARCH})
  file(WRITE ${PROJECT_BINARY_DIR}/CPackCrossArchitecture.cmake
       "set(ENV{DEB_HOST_ARCH} ${NSG_DEBIAN_ARCH})\n")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackCrossArchitecture.cmake)
endif()
# A shlibs file for the library package (the others hold no shared library).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${NSG_PACKAGE_NAME})
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "UEFI network stack gate driver and device path tools
NetworkStackGate is a UEFI boot-service driver that installs a marker
protocol when the firmware variables SecureBoot, Setup and NetworkStackVar
allow it. This package holds the driver image for x86-64 and AArch64, the
gate-run tool that runs the driver in a firmware simulator on a chosen
variable store, and the devpath tool that converts UEFI device paths between
binary and text, decodes load options and changes boot entries.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${NSG_LIBRARY_PACKAGE})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb-library/triggers)

set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "UEFI device path conversions as a C library
libnsgdevpath converts UEFI device paths between their binary form and the
text form of the UEFI standard, and encodes and decodes load options, as the
devpath tool does.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${NSG_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${NSG_LIBRARY_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "UEFI device path conversions as a C library (development files)
The header, pkg-config file and CMake package of libnsgdevpath, which
converts UEFI device paths between their binary form and the text form of
the UEFI standard, and encodes and decodes load options.")
include(CPack)
