# The window's own build rules: its version text and the German translation, compiled with Qt's
# lrelease at build time and embedded as the resource ":/i18n/quillmark_de.qm".
target_compile_definitions(desktop PRIVATE QM_VERSION="${PROJECT_VERSION}")

find_program(QM_LRELEASE lrelease HINTS /usr/lib/qt6/bin REQUIRED)
set(qm_ts ${CMAKE_CURRENT_SOURCE_DIR}/resources/quillmark_de.ts)
set(qm_file ${CMAKE_CURRENT_BINARY_DIR}/i18n/quillmark_de.qm)
add_custom_command(OUTPUT ${qm_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/i18n
  COMMAND ${QM_LRELEASE} -silent ${qm_ts} -qm ${qm_file}
  DEPENDS ${qm_ts}
  COMMENT "Compiling the German translation")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/i18n\">\n    <file>quillmark_de.qm</file>\n  </qresource>\n</RCC>\n")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc PROPERTIES SKIP_AUTORCC ON)
qt6_add_resources(qm_rcc_sources ${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc OPTIONS -name translations)
set_source_files_properties(${qm_rcc_sources} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
target_sources(desktop PRIVATE ${qm_rcc_sources} ${qm_file})

# The project's page, for the rate command: the homepage its AppStream metadata declares, if any.
file(READ ${PROJECT_SOURCE_DIR}/dist/linux/org.quillmark.Quillmark.metainfo.xml qm_metainfo)
set(qm_project_page "")
if(qm_metainfo MATCHES "<url type=\"homepage\">([^<]*)</url>")
  set(qm_project_page "${CMAKE_MATCH_1}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/dist/linux/org.quillmark.Quillmark.metainfo.xml)
target_compile_definitions(desktop PRIVATE QM_PROJECT_PAGE="${qm_project_page}")
