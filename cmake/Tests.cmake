# One GoogleTest runner linking the plug-in's shared code, plus the Python tests of the engine script.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE VARDELLO_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.cpp")
if(NOT VARDELLO_TEST_HOOKS)
    list(FILTER VARDELLO_TEST_SOURCES EXCLUDE REGEX ".*_hooks\\.cpp$")
endif()
if(NOT VARDELLO_SANITIZE)
    list(FILTER VARDELLO_TEST_SOURCES EXCLUDE REGEX ".*/tests/sanitizers/.*")
endif()
# The fuzz targets are executables of their own (cmake/Fuzz.cmake).
list(FILTER VARDELLO_TEST_SOURCES EXCLUDE REGEX ".*/tests/fuzz/.*")
add_executable(vardello_tests ${VARDELLO_TEST_SOURCES})
vardello_link_shared_code(vardello_tests)
target_link_libraries(vardello_tests PRIVATE GTest::gtest GTest::gmock)
target_compile_definitions(vardello_tests PRIVATE
    VARDELLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VARDELLO_BINARY_DIR="${CMAKE_BINARY_DIR}")
if(VARDELLO_SANITIZE)
    # Under the sanitizers only the tests that need no window run: with no display they skip
    # themselves. The Python, host and window tests run in the ordinary build.
    target_compile_definitions(vardello_tests PRIVATE VARDELLO_SANITIZE=1)
    gtest_discover_tests(vardello_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 900)
    return()
endif()
gtest_discover_tests(vardello_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(SYSTEM_PYTHON)
    add_test(NAME python_tests
        COMMAND "${SYSTEM_PYTHON}" -m pytest -q "${CMAKE_SOURCE_DIR}/tests/python"
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
    set_tests_properties(python_tests PROPERTIES TIMEOUT 900
        ENVIRONMENT "VARDELLO_BINARY_DIR=${CMAKE_BINARY_DIR}")
endif()

# Real hosts: the stand-alone application shows its window on an X display (its own Xvfb when
# there is none), and lilv, an LV2 host library, reads the built bundle.
if(UNIX AND NOT APPLE)
    find_program(BASH_PROGRAM bash REQUIRED)
    add_test(NAME host_standalone_window
        COMMAND "${BASH_PROGRAM}" "${CMAKE_SOURCE_DIR}/tests/hosts/standalone_window.sh"
                "$<TARGET_FILE:Vardello_Standalone>")
    # A small LV2 host of our own on lilv: reads the parameters' menus, sets one, saves the state.
    pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
    add_executable(vardello_lv2_host "${CMAKE_SOURCE_DIR}/tests/hosts/lv2_host.c")
    set_target_properties(vardello_lv2_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
    target_compile_definitions(vardello_lv2_host PRIVATE _POSIX_C_SOURCE=200809L)
    target_compile_options(vardello_lv2_host PRIVATE -Wall -Wextra)
    target_link_libraries(vardello_lv2_host PRIVATE PkgConfig::LILV)
    add_test(NAME host_lv2_bundle
        COMMAND "${BASH_PROGRAM}" "${CMAKE_SOURCE_DIR}/tests/hosts/lv2_bundle.sh"
                "${CMAKE_BINARY_DIR}/Vardello_artefacts/$<CONFIG>/LV2" "$<TARGET_FILE:vardello_lv2_host>")
    set_tests_properties(host_standalone_window host_lv2_bundle PROPERTIES TIMEOUT 120)
    # The VST3 module's factory, read as a host reads it: the maker's name, web site and e-mail.
    if(SYSTEM_PYTHON)
        add_test(NAME host_vst3_factory
            COMMAND "${SYSTEM_PYTHON}" "${CMAKE_SOURCE_DIR}/tests/hosts/vst3_factory.py" "$<TARGET_FILE:Vardello_VST3>")
        set_tests_properties(host_vst3_factory PROPERTIES TIMEOUT 120)

        # What `cmake --install` puts where hosts look, loaded from there: needs the release build
        # (no test hooks) that scripts/setup.sh makes beside this one.
        set(VARDELLO_RELEASE_BUILD "${CMAKE_BINARY_DIR}-release" CACHE PATH
            "A build configured without test hooks, which the install test installs")
        set(vardello_hooked_build)
        if(VARDELLO_TEST_HOOKS)
            set(vardello_hooked_build "${CMAKE_BINARY_DIR}")
        endif()
        add_test(NAME install_release
            COMMAND "${BASH_PROGRAM}" "${CMAKE_SOURCE_DIR}/tests/hosts/install_release.sh"
                    "${VARDELLO_RELEASE_BUILD}" "$<TARGET_FILE:vardello_lv2_host>" "${SYSTEM_PYTHON}"
                    ${vardello_hooked_build})
        set_tests_properties(install_release PROPERTIES TIMEOUT 180)
    endif()
endif()

# The stand-alone window in a private virtual display, driven with xdotool; screenshots are kept in
# gui-artefacts of the build tree.
find_program(XVFB_EXE Xvfb)
find_program(XDOTOOL_EXE xdotool)
find_program(IMPORT_EXE import)
find_program(CONVERT_EXE convert)
if(SYSTEM_PYTHON AND XVFB_EXE AND XDOTOOL_EXE AND IMPORT_EXE AND CONVERT_EXE AND TARGET Vardello_Standalone)
    add_test(NAME standalone_window
        COMMAND "${SYSTEM_PYTHON}" "${CMAKE_SOURCE_DIR}/tests/gui/standalone_window.py"
                "$<TARGET_FILE:Vardello_Standalone>" "${CMAKE_BINARY_DIR}/gui-artefacts")
    set_tests_properties(standalone_window PROPERTIES TIMEOUT 180 LABELS gui)
    # The main road: load, transcribe with the stand-in engine, the roll, save by a click on DRAG,
    # the saved file read with mido.
    add_test(NAME main_road_window
        COMMAND "${SYSTEM_PYTHON}" "${CMAKE_SOURCE_DIR}/tests/gui/main_road.py"
                "$<TARGET_FILE:Vardello_Standalone>" "${CMAKE_BINARY_DIR}/gui-artefacts/main-road")
    set_tests_properties(main_road_window PROPERTIES TIMEOUT 400 LABELS gui)

    # The engine installed from the window against local fixture addresses, then a palette chosen on
    # the settings page: needs the test catalog, which only a build with test hooks reads.
    if(VARDELLO_TEST_HOOKS)
        add_test(NAME install_and_settings
            COMMAND "${SYSTEM_PYTHON}" "${CMAKE_SOURCE_DIR}/tests/gui/install_and_settings.py"
                    "$<TARGET_FILE:Vardello_Standalone>" "${CMAKE_BINARY_DIR}/gui-artefacts/install-and-settings")
        set_tests_properties(install_and_settings PROPERTIES TIMEOUT 300 LABELS gui)
    else()
        message(STATUS "install_and_settings is not registered: configure with -DVARDELLO_TEST_HOOKS=ON")
    endif()
endif()
