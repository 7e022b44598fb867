# `cmake --install <build> [--prefix P]` puts the plug-ins where Linux hosts look for them: the
# VST3 bundle in P/lib/vst3, the LV2 bundle in P/lib/lv2 and the stand-alone application in P/bin
# (P is /usr/local unless given). Hosts search lib/ whatever the distribution's library folder is
# called (lib64, lib/x86_64-linux-gnu), so these are not GNUInstallDirs' places. Each destination
# may be set to an absolute folder instead, e.g. ~/.vst3 and ~/.lv2, the hosts' per-user folders.
# Installing builds nothing: build the three targets first.
if(APPLE OR NOT UNIX)
    return()
endif()

set(VARDELLO_INSTALL_VST3_DIR "lib/vst3" CACHE STRING "Where `cmake --install` puts Vardello.vst3 (relative: under the prefix)")
set(VARDELLO_INSTALL_LV2_DIR "lib/lv2" CACHE STRING "Where `cmake --install` puts Vardello.lv2 (relative: under the prefix)")
set(VARDELLO_INSTALL_BIN_DIR "bin" CACHE STRING "Where `cmake --install` puts the stand-alone Vardello (relative: under the prefix)")

if(VARDELLO_TEST_HOOKS)
    # A hook lets an environment variable replace the installer's catalog of archives and their
    # digests: such a build must never reach a user's machine. This is the first install rule, so
    # nothing is copied before it stops the install.
    install(CODE [[
        message(FATAL_ERROR "This build was configured with VARDELLO_TEST_HOOKS=ON: its test hooks "
            "let an environment variable replace the engine installer's catalog of downloads and "
            "their digests, so it is not installed. Configure a build without them "
            "(-DVARDELLO_TEST_HOOKS=OFF, the default) and install that one.")
    ]])
    return()
endif()

set(vardello_artefacts "${CMAKE_BINARY_DIR}/Vardello_artefacts/$<CONFIG>")
install(DIRECTORY "${vardello_artefacts}/VST3/Vardello.vst3"
        DESTINATION "${VARDELLO_INSTALL_VST3_DIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${vardello_artefacts}/LV2/Vardello.lv2"
        DESTINATION "${VARDELLO_INSTALL_LV2_DIR}" USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:Vardello_Standalone>" DESTINATION "${VARDELLO_INSTALL_BIN_DIR}")
