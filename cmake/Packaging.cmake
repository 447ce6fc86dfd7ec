# Installation into the usual Linux places and the Debian package.
include(GNUInstallDirs)

set(QM_APP_ID org.quillmark.Quillmark)
set(QM_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

install(TARGETS quillmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QM_DIST_DIR}/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_DIST_DIR}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_DIST_DIR}/${QM_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The icon at the sizes desktops ask for, drawn from the one scalable picture.
set(icon_outputs)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${QM_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${QM_DIST_DIR}/${QM_APP_ID}.svg -o ${png}
    DEPENDS ${QM_DIST_DIR}/${QM_APP_ID}.svg VERBATIM)
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(man_page ${PROJECT_BINARY_DIR}/man/quillmark.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND sh -c "${GZIP} -9n -c '${QM_DIST_DIR}/quillmark.1' > '${man_page}'"
  DEPENDS ${QM_DIST_DIR}/quillmark.1 VERBATIM)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(linux_desktop_files ALL DEPENDS ${icon_outputs} ${man_page})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VENDOR "Quillmark")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn photos, scans and logos into vector graphics")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "turn photos, scans and logos into vector graphics
 Quillmark traces a raster image into filled outlines of straight segments and
 smooth curves, shows them beside the original and exports PDF, AI, SVG and DXF.
 The command quillmark convert does the same without a window, and the shared
 library libquillmark does it inside other programs.")
set(CPACK_PACKAGE_CONTACT "Quillmark developers <developers@quillmark.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Library dependencies come from the linked libraries; plugins loaded at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6")
set(CPACK_STRIP_FILES ON)

# As Debian splits a program with a library: the program and the shared library in quillmark, the
# header, the link and the pkg-config file in libquillmark-dev, the Python package in python3-quillmark.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME quillmark)
if(TARGET libquillmark)
  set(CPACK_COMPONENTS_ALL Unspecified Development)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquillmark-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "quillmark (= ${PROJECT_VERSION})")
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Quillmark's C library: header and pkg-config file
 The header quillmark.h and the pkg-config file quillmark.pc for programs that
 trace images with libquillmark, and write PDF, AI, SVG or DXF.")
endif()
if(TARGET quillmark_python)
  list(APPEND CPACK_COMPONENTS_ALL Python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-quillmark)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "quillmark (= ${PROJECT_VERSION}), python3, python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed")
  # The extension's own library comes with the quillmark package, which the Python one depends on.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Quillmark for Python: trace NumPy images and files
 quillmark.trace and quillmark.trace_file trace images into vector outlines in a
 Python program, quillmark.batch converts many files on a Dask cluster.")
endif()
include(CPack)
