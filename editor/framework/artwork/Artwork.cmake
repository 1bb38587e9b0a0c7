# The framework's built-in icons, drawn at build time by a host tool of our own (cairo) and
# compiled into vmc_editor_framework as PNG bytes. A new icon: a row in TQIconArtwork.cpp and its
# name here. The generator also writes toolbar-contact-sheet.png for review; it is not embedded.
set(VMC_FRAMEWORK_ICONS
    LockIcon
    BypassButton UndoButton RedoButton
    BankButtons BankButtonsCompact
    CopyButton PasteButton ResetButton CopyButtonCompact PasteButtonCompact ResetButtonCompact
    MidiLearnButton AllNotesOffButton ExtraButton
    VendorLogo InfoMenuButton PluginInfoMenuButton
    RemoveButton)

pkg_check_modules(VMC_ARTWORK_CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(vmc_artwork_generator
    ${CMAKE_CURRENT_LIST_DIR}/TQArtworkGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TQContactSheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TQIconArtwork.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TQIconStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TQToolbarIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TQBankIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TQInfoBarIcons.cpp)
target_include_directories(vmc_artwork_generator PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vmc_artwork_generator PRIVATE PkgConfig::VMC_ARTWORK_CAIRO)

set(vmc_artwork_dir ${CMAKE_CURRENT_BINARY_DIR}/artwork)
set(vmc_artwork_pngs "")
foreach(icon IN LISTS VMC_FRAMEWORK_ICONS)
    list(APPEND vmc_artwork_pngs ${vmc_artwork_dir}/${icon}.png)
endforeach()
add_custom_command(OUTPUT ${vmc_artwork_pngs}
    BYPRODUCTS ${vmc_artwork_dir}/toolbar-contact-sheet.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vmc_artwork_dir}
    COMMAND ${VMC_HOST_TOOL_LAUNCHER} $<TARGET_FILE:vmc_artwork_generator> ${vmc_artwork_dir}
    DEPENDS vmc_artwork_generator
    COMMENT "Drawing the framework's icons"
    VERBATIM)

list(JOIN vmc_artwork_pngs "|" vmc_artwork_inputs)
add_custom_command(OUTPUT ${vmc_artwork_dir}/TQEmbeddedImageData.cpp
    COMMAND ${CMAKE_COMMAND} -DINPUTS=${vmc_artwork_inputs} -DOUTPUT=${vmc_artwork_dir}/TQEmbeddedImageData.cpp
            -P ${CMAKE_CURRENT_LIST_DIR}/EmbedImages.cmake
    DEPENDS ${vmc_artwork_pngs} ${CMAKE_CURRENT_LIST_DIR}/EmbedImages.cmake
    COMMENT "Embedding the framework's icons"
    VERBATIM)

target_sources(vmc_editor_framework PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TQEmbeddedImages.cpp
    ${vmc_artwork_dir}/TQEmbeddedImageData.cpp)
# Written during the build; a batch that includes it would wait for the icons to be drawn.
set_source_files_properties(${vmc_artwork_dir}/TQEmbeddedImageData.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
