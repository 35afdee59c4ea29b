# What `cmake --install` puts on a system, and the Debian package `cpack -G DEB` makes of it.
include(GNUInstallDirs)

# The manual page carries the version; installed compressed, as Debian keeps manual pages.
configure_file(${CMAKE_SOURCE_DIR}/docs/qkpdf.1 ${CMAKE_BINARY_DIR}/qkpdf.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/qkpdf.1.gz
                   COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/qkpdf.1
                   DEPENDS ${CMAKE_BINARY_DIR}/qkpdf.1)
add_custom_target(qkpdf_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/qkpdf.1.gz)

install(TARGETS qkpdf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET qkpdf-gui)
  install(TARGETS qkpdf-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/qkpdf-gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/qkpdf.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES data/qkpdf-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME qkpdf.xml)
endif()
install(FILES ${CMAKE_BINARY_DIR}/qkpdf.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/qkpdf.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME qkpdf)
# The library: libqkpdf.so with its SONAME, the header, a CMake package
# (find_package(qkpdf) gives qkpdf::qkpdf) and a pkg-config file.
if(TARGET qkpdf_api)
  include(CMakePackageConfigHelpers)
  install(TARGETS qkpdf_api EXPORT qkpdfTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES include/qkpdf/qkpdf.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qkpdf)
  install(EXPORT qkpdfTargets NAMESPACE qkpdf:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qkpdf)
  configure_package_config_file(cmake/qkpdfConfig.cmake.in ${CMAKE_BINARY_DIR}/qkpdfConfig.cmake
                                INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qkpdf)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/qkpdfConfigVersion.cmake
                                   COMPATIBILITY SameMinorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/qkpdfConfig.cmake ${CMAKE_BINARY_DIR}/qkpdfConfigVersion.cmake
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qkpdf)
  file(RELATIVE_PATH QK_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" QK_PC_PREFIX_FROM_PCDIR "${QK_PC_PREFIX_FROM_PCDIR}")
  configure_file(cmake/qkpdf.pc.in ${CMAKE_BINARY_DIR}/qkpdf.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/qkpdf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_PACKAGE_NAME qkpdf)
set(CPACK_PACKAGE_VENDOR "The qkpdf developers")
set(CPACK_PACKAGE_CONTACT "The qkpdf developers <qkpdf-devel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert RTF and QKF documents to PDF")
set(CPACK_PACKAGE_DESCRIPTION
    "qkpdf lays out rich text documents (RTF, and the document suite's own QKF format) and\n\
writes them as PDF files: a command line that converts files in batches and a desktop dialog,\n\
a C++ library (libqkpdf) and a Python module (qkpdf), and qkpdf-dask, which converts a batch\n\
on the workers of a Dask cluster.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# Library dependencies come from dpkg-shlibdeps; the fonts the layout measures with are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, fontconfig")
if(TARGET qkpdf_python)
  # The module is built for one Python version; qkpdf-dask runs on Dask distributed.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${QK_PYTHON_DEPENDS}")
endif()
# libqkpdf is in the package itself: a shlibs file for it, and ldconfig triggers.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
if(TARGET qkpdf-gui)
  # The dialog needs Qt's platform plugins (xcb, wayland) to open a window.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-crosextra-carlito, fonts-crosextra-caladea")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-wqy-microhei, poppler-utils")
include(CPack)
