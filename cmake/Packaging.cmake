# SPDX-License-Identifier: MIT
# The Debian package: one .deb with the tools, the EFI images, the manual
# pages, the completions and the C library with its header, pkg-config file
# and CMake package.
set(NSG_PACKAGE_NAME networkstackgate)
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${NSG_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${_docdir} RENAME copyright COMPONENT tools)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${_docdir} COMPONENT tools)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NSG_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "NetworkStackGate developers")
set(CPACK_PACKAGE_CONTACT "NetworkStackGate developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "UEFI network stack gate driver, device path tools and C library")
set(CPACK_PACKAGE_DESCRIPTION
    "NetworkStackGate is a UEFI boot-service driver that installs a marker protocol when the
firmware variables SecureBoot, Setup and NetworkStackVar allow it. The package holds the
driver image for x86-64 and AArch64 with the device path probe applications, the gate-run
tool that runs the driver in a firmware simulator on a chosen variable store, the devpath
tool that converts UEFI device paths between binary and text and decodes load options, and
libnsgdevpath, the same conversions as a C library with its header, pkg-config file and
CMake package.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
