# Installation, and the Debian package made from it.
#
# `cmake --install build --prefix PREFIX` lays out:
#   PREFIX/bin/velmoranmc
#   PREFIX/lib/velmoranmc/Components/VelmoranMC.component   (the tool finds it from its own place)
#   PREFIX/lib/velmoranmc/libvmc_sdk_*.so                   (the framework stand-ins)
#   PREFIX/lib/velmoranmc/libvmc_render_counters.so         (`velmoranmc validate` preloads it)
#   PREFIX/lib/lv2/VelmoranMC.lv2, PREFIX/lib/vst3/VelmoranMC.vst3 (when built)
#   PREFIX/share/man/man1/velmoranmc.1, PREFIX/share/bash-completion/completions/velmoranmc
#   PREFIX/share/doc/velmoranmc/ (licence and third-party notices)
# The plug-in folders are the ones hosts search under /usr and /usr/local. Nothing here looks at
# the environment: a package build runs the same rules.
#
# `cmake --install build --component user` installs for the user who runs it instead, without a
# prefix or root: the LV2 bundle into ~/.lv2, the VST3 bundle into ~/.vst3 and the component into the
# user's component folder.

include(GNUInstallDirs)

set(VMC_INSTALL_COMPONENTS_DIR lib/velmoranmc/Components)

# Installing takes what the build made: before a build, say so rather than name a missing file.
set(vmc_check_built "
    foreach(vmc_built \"${VMC_COMPONENT_BUNDLE}/Contents/MacOS/VelmoranMC\" \"${VMC_LV2_BUNDLE}/VelmoranMC.so\"
                      \"${VMC_MAN_PAGE}\")
        if(NOT EXISTS \"\${vmc_built}\")
            message(FATAL_ERROR \"\${vmc_built} is not built: run 'cmake --build ${PROJECT_BINARY_DIR}' first\")
        endif()
    endforeach()
")
install(CODE "${vmc_check_built}")
install(CODE "${vmc_check_built}" COMPONENT user EXCLUDE_FROM_ALL)
set(VMC_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmoranmc)

# The stand-ins for the platform's frameworks are shared libraries (host and plug-in share one
# of each): they live in lib/velmoranmc, and every binary finds them relative to itself.
set(vmc_sdk_libraries vmc_sdk_corefoundation vmc_sdk_appkit vmc_sdk_audiounit)
set_target_properties(vmc_sdk_appkit vmc_sdk_audiounit PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${vmc_sdk_libraries} LIBRARY DESTINATION lib/velmoranmc NAMELINK_SKIP)
set_target_properties(velmoranmc PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/velmoranmc")
install(TARGETS velmoranmc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${VMC_COMPONENT_BUNDLE} DESTINATION ${VMC_INSTALL_COMPONENTS_DIR} USE_SOURCE_PERMISSIONS)
if(TARGET vmc_render_counters)
    install(TARGETS vmc_render_counters LIBRARY DESTINATION lib/velmoranmc NAMELINK_SKIP)
endif()
install(DIRECTORY ${VMC_LV2_BUNDLE} DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
# The bundles are copied whole: their binaries' build-tree search paths become relative ones.
install(CODE "
    set(vmc_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(RPATH_SET FILE \"\${vmc_root}/${VMC_INSTALL_COMPONENTS_DIR}/VelmoranMC.component/Contents/MacOS/VelmoranMC\"
         NEW_RPATH \"\$ORIGIN/../../../..\")
    file(RPATH_SET FILE \"\${vmc_root}/lib/lv2/VelmoranMC.lv2/VelmoranMC.so\" NEW_RPATH \"\$ORIGIN/../../velmoranmc\")
    # `cmake --install --strip` and the package strip them as they strip the targets.
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(vmc_binary ${VMC_INSTALL_COMPONENTS_DIR}/VelmoranMC.component/Contents/MacOS/VelmoranMC
                           lib/lv2/VelmoranMC.lv2/VelmoranMC.so)
            execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${vmc_root}/\${vmc_binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
")
# The VST3 version: its adapter names the bundle folder it builds in VMC_VST3_BUNDLE.
if(TARGET vmc_vst3_bundle)
    set(vmc_vst3_binary lib/vst3/VelmoranMC.vst3/Contents/x86_64-linux/VelmoranMC.so)
    install(DIRECTORY ${VMC_VST3_BUNDLE} DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
    install(CODE "
        set(vmc_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        file(RPATH_SET FILE \"\${vmc_root}/${vmc_vst3_binary}\" NEW_RPATH \"\$ORIGIN/../../../../velmoranmc\")
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${vmc_root}/${vmc_vst3_binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()
    ")
endif()
install(FILES ${VMC_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VMC_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
foreach(notice LICENSE THIRD_PARTY.md)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${notice})
        install(FILES ${PROJECT_SOURCE_DIR}/${notice} DESTINATION ${VMC_INSTALL_DOC_DIR})
    endif()
endforeach()
# The panel's fonts travel inside the bundles; their licence goes with the notices.
install(FILES /usr/share/doc/fonts-roboto-unhinted/copyright DESTINATION ${VMC_INSTALL_DOC_DIR}
        RENAME Roboto-copyright OPTIONAL)

# For the user who runs the install (evaluated at install time, only when asked for).
install(CODE "
    if(DEFINED ENV{XDG_DATA_HOME} AND NOT \"\$ENV{XDG_DATA_HOME}\" STREQUAL \"\")
        set(vmc_data_home \"\$ENV{XDG_DATA_HOME}\")
    else()
        set(vmc_data_home \"\$ENV{HOME}/.local/share\")
    endif()
    set(vmc_components \"\${vmc_data_home}/Audio/Plug-Ins/Components\")
    file(REMOVE_RECURSE \"\${vmc_components}/VelmoranMC.component\")
    file(INSTALL \"${VMC_COMPONENT_BUNDLE}\" DESTINATION \"\${vmc_components}\" USE_SOURCE_PERMISSIONS)
    set(vmc_lv2_home \"\$ENV{HOME}/.lv2\")
    file(REMOVE_RECURSE \"\${vmc_lv2_home}/VelmoranMC.lv2\")
    file(INSTALL \"${VMC_LV2_BUNDLE}\" DESTINATION \"\${vmc_lv2_home}\" USE_SOURCE_PERMISSIONS)
" COMPONENT user EXCLUDE_FROM_ALL)
if(TARGET vmc_vst3_bundle)
    install(CODE "
        file(REMOVE_RECURSE \"\$ENV{HOME}/.vst3/VelmoranMC.vst3\")
        file(INSTALL \"${VMC_VST3_BUNDLE}\" DESTINATION \"\$ENV{HOME}/.vst3\" USE_SOURCE_PERMISSIONS)
    " COMPONENT user EXCLUDE_FROM_ALL)
endif()

# The Debian package: `cpack -G DEB` in the build folder, after a build (packaging builds nothing:
# the install rules do not depend on the all target).
set(CPACK_PACKAGE_NAME velmoranmc)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmoran Mastering Compressor: LV2 plug-ins and command-line host")
set(CPACK_PACKAGE_DESCRIPTION
    "A two-channel, two-stage mastering compressor modelled on an analogue circuit, as LV2 plug-ins (stereo and mono, with an X11 panel) and the command-line host velmoranmc: render, measure loudness and true peak, draw curves and plots, validate.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane <support@corvane.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.corvane.com/plugins/velmoranmc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/lib/velmoranmc)
# The man page's renderer and the LV2 hosts are the user's choice.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jalv, lilv-utils")
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
