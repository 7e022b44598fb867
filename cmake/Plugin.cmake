# The plug-in. Its shared-code target `Vardello` is a static library holding every source of the
# product and the JUCE modules; the format wrappers, the tests and the benchmarks all link it, so
# each source is compiled once, in one configuration.

# The maker's web site and support address, in one place: the formats' vendor fields (the VST3
# factory, the LV2 bundle's maintainer) take them from juce_add_plugin, and the code takes them from
# the compile definitions below, through setup/MakerService.h.
set(VARDELLO_MAKER_SITE "zamp.audio")
set(VARDELLO_MAKER_WEBSITE "https://${VARDELLO_MAKER_SITE}/")
set(VARDELLO_MAKER_EMAIL "support@zamp.audio")
# The plug-in's LV2 identity: saved projects name it, so it stays fixed whatever the web site becomes.
set(VARDELLO_LV2_URI "https://zamp.audio/plugins/vardello")

juce_add_plugin(Vardello
    PRODUCT_NAME "Vardello"
    COMPANY_NAME "ZAMP"
    COMPANY_WEBSITE "${VARDELLO_MAKER_WEBSITE}"
    COMPANY_EMAIL "${VARDELLO_MAKER_EMAIL}"
    BUNDLE_ID "com.zamp.vardello"
    PLUGIN_MANUFACTURER_CODE Zamp
    PLUGIN_CODE Vrdl
    FORMATS Standalone VST3 LV2
    LV2URI "${VARDELLO_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

if(APPLE)
    set_property(TARGET Vardello APPEND PROPERTY JUCE_FORMATS AU)
endif()

# JUCE 7's LV2 wrapper reads its setting-check header before the generated URI header, and that
# check falls back to the plug-in's name: the bundle would then name the plug-in by the relative
# URI "Vardello", which hosts resolve against wherever the bundle happens to be installed.
# The generated header only defines the URI when it is not defined yet (JUCE 7 and 8 alike), so
# this definition never clashes with it.
if(TARGET Vardello_LV2)
    target_compile_definitions(Vardello_LV2 PRIVATE JucePlugin_LV2URI="${VARDELLO_LV2_URI}")

    # JUCE 7's manifest helper writes the scale points of choice and switch parameters as
    # normalised values, while their ranges and the values hosts send are plain: a host's menu
    # would set the wrong entry. Post-build steps run in the order they were added, so this one
    # follows the helper's; it leaves a file with plain values (JUCE 8's) as it is.
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_Interpreter_FOUND)
        add_custom_command(TARGET Vardello_LV2 POST_BUILD
            COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/lv2_scale_points.py"
                    "$<TARGET_FILE_DIR:Vardello_LV2>/dsp.ttl"
            VERBATIM)
        # The helper writes the e-mail address as a bare IRI, which a Turtle reader resolves
        # against dsp.ttl itself (JUCE 7 and 8 alike): it becomes a mailto: link.
        add_custom_command(TARGET Vardello_LV2 POST_BUILD
            COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/lv2_maintainer_links.py"
                    "$<TARGET_FILE_DIR:Vardello_LV2>/dsp.ttl"
            VERBATIM)
    else()
        message(WARNING "No Python 3: the LV2 bundle's scale points and maintainer links stay as the framework writes them")
    endif()
endif()

# The VST3 wrapper compiles the framework's copy of the VST3 SDK, whose four-character codes GCC
# warns about by default; the framework's recommended flags, which the wrappers do not take, turn
# that warning off.
if(TARGET Vardello_VST3 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(Vardello_VST3 PRIVATE -Wno-multichar)
endif()

# Product sources: one folder per subsystem. New files are picked up on the next configure.
file(GLOB_RECURSE VARDELLO_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/core/*.cpp"
    "${CMAKE_SOURCE_DIR}/setup/*.cpp"
    "${CMAKE_SOURCE_DIR}/ui/*.cpp"
    "${CMAKE_SOURCE_DIR}/mascot/*.cpp")
if(NOT APPLE)
    list(FILTER VARDELLO_SOURCES EXCLUDE REGEX ".*_mac\\.cpp$")
else()
    list(FILTER VARDELLO_SOURCES EXCLUDE REGEX ".*_linux\\.cpp$")
endif()
# A file ending _hooks.cpp replaces the one of the same stem ending _release.cpp in a build with
# test hooks; a release build never compiles it.
if(VARDELLO_TEST_HOOKS)
    list(FILTER VARDELLO_SOURCES EXCLUDE REGEX ".*_release\\.cpp$")
else()
    list(FILTER VARDELLO_SOURCES EXCLUDE REGEX ".*_hooks\\.cpp$")
endif()
target_sources(Vardello PRIVATE ${VARDELLO_SOURCES})

# JUCE 8's recommended warnings hold -Wfloat-equal and -Wdangling-else, JUCE 7's do not: our own
# files get both on either version, so a build here shows what a JUCE 8 build would. JUCE 7's
# headers raise them by the dozen, so there its modules folder is read as system headers (GCC then
# ignores the same folder's -I), and only our code is judged.
set(VARDELLO_OWN_WARNINGS)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(VARDELLO_OWN_WARNINGS -Wfloat-equal -Wdangling-else)
    set_property(SOURCE ${VARDELLO_SOURCES} APPEND PROPERTY COMPILE_OPTIONS ${VARDELLO_OWN_WARNINGS})
    if(NOT VARDELLO_JUCE_DIR AND JUCE_MODULES_DIR)
        target_compile_options(Vardello PRIVATE -isystem "${JUCE_MODULES_DIR}")
    endif()
endif()
target_include_directories(Vardello PUBLIC "${CMAKE_SOURCE_DIR}")

# Binary resources: the engine script and everything under resources/.
file(GLOB VARDELLO_RESOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*.ttf")
juce_add_binary_data(VardelloData
    HEADER_NAME VardelloData.h
    NAMESPACE VardelloData
    SOURCES "${CMAKE_SOURCE_DIR}/core/script/vd_engine.py" ${VARDELLO_RESOURCES})
set_target_properties(VardelloData PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE 7's rule for these watches only its list of file names, so an edited engine script would
# stay unpacked in an incremental build: make the rule depend on the files themselves as well.
set(vardello_data_first "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_VardelloData/JuceLibraryCode/BinaryData1.cpp")
get_source_file_property(vardello_data_generated "${vardello_data_first}" GENERATED)
if(vardello_data_generated)
    add_custom_command(OUTPUT "${vardello_data_first}" APPEND
        DEPENDS "${CMAKE_SOURCE_DIR}/core/script/vd_engine.py" ${VARDELLO_RESOURCES})
endif()

# No modal loops: a box that ran one would hold the host's message thread until it is dismissed.
# Every box is shown asynchronously, and with loops off any blocking call fails to compile.
target_compile_definitions(Vardello
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        VARDELLO_MAKER_SITE="${VARDELLO_MAKER_SITE}"
        VARDELLO_MAKER_WEBSITE="${VARDELLO_MAKER_WEBSITE}"
        VARDELLO_MAKER_EMAIL="${VARDELLO_MAKER_EMAIL}")

# The modules are linked privately, as JUCE's own wrappers expect: their sources compile once, here.
# Whatever else links this target (tests, benchmarks) takes its include paths and definitions
# through vardello_link_shared_code below.
target_link_libraries(Vardello
    PRIVATE
        VardelloData
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_processors
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

if(TARGET PkgConfig::CODECS)
    target_link_libraries(Vardello PUBLIC PkgConfig::CODECS)
endif()
if(UNIX AND NOT APPLE)
    # The downloads' SHA-256 (setup/Sha256_linux.cpp) comes from OpenSSL's libcrypto, which uses
    # the processor's SHA instructions; macOS has CommonCrypto in its system library.
    pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
    target_link_libraries(Vardello PUBLIC PkgConfig::FFMPEG PkgConfig::LIBCRYPTO)
endif()

# Links an executable to the plug-in's shared code with the same view of JUCE that it was built with.
function(vardello_link_shared_code target)
    target_link_libraries(${target} PRIVATE Vardello VardelloData)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Vardello,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Vardello,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:Vardello,COMPILE_OPTIONS> ${VARDELLO_OWN_WARNINGS})
endfunction()
