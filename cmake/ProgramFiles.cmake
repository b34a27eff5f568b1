# harbell_program_files(TARGET): after TARGET is built, its folder holds the files the
# program reads from its own folder: "Fonts" (the task log's font and its italic),
# "resources/ReportLogo.png", "resources/FTP Test Upload.zip" (the file the FTP account
# dialog's Test Upload sends), "guide" (the user guide that Help and F1 open) and
# "locales" (the interface-language catalogues, resources/locales/). The
# font is a freely licensed packaged face that stands in for the one the task log names
# (see core/reports/FontRegistry.cpp).
set(HARBELL_REPORT_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf)
foreach(font ${HARBELL_REPORT_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: run scripts/deps.sh (fonts-dejavu-core, fonts-dejavu-extra)")
  endif()
endforeach()

# "res" holds the report pages' six assets (resources/report/).
set(HARBELL_REPORT_ASSETS_DIR ${PROJECT_BINARY_DIR}/report-assets CACHE INTERNAL "")
set(HARBELL_CATALOGUES_DIR ${PROJECT_BINARY_DIR}/catalogues CACHE INTERNAL "")
function(harbell_program_files target)
  add_dependencies(${target} harbell_report_assets)
  # The catalogues are copied on every build, not only when the program is linked again,
  # so a changed translation reaches every program folder.
  add_custom_target(${target}_locales
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${HARBELL_CATALOGUES_DIR} $<TARGET_FILE_DIR:${target}>/locales
    VERBATIM)
  add_dependencies(${target}_locales harbell_catalogues)
  add_dependencies(${target} ${target}_locales)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/Fonts $<TARGET_FILE_DIR:${target}>/resources
            $<TARGET_FILE_DIR:${target}>/res $<TARGET_FILE_DIR:${target}>/guide
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources/guide $<TARGET_FILE_DIR:${target}>/guide
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${HARBELL_REPORT_ASSETS_DIR} $<TARGET_FILE_DIR:${target}>/res
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${HARBELL_REPORT_FONTS} $<TARGET_FILE_DIR:${target}>/Fonts/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/resources/ReportLogo.png
            "${PROJECT_SOURCE_DIR}/resources/FTP Test Upload.zip" $<TARGET_FILE_DIR:${target}>/resources/
    VERBATIM)
endfunction()
