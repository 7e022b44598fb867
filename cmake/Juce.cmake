# JUCE comes either from a source folder (VARDELLO_JUCE_DIR, e.g. JUCE 8 on a developer's Mac)
# or from an installed CMake package (Debian's juce-modules-source).
set(VARDELLO_JUCE_DIR "" CACHE PATH "JUCE source folder to build against instead of an installed JUCE")

if(VARDELLO_JUCE_DIR)
    if(NOT EXISTS "${VARDELLO_JUCE_DIR}/CMakeLists.txt" OR NOT EXISTS "${VARDELLO_JUCE_DIR}/modules/juce_core")
        message(FATAL_ERROR "VARDELLO_JUCE_DIR (${VARDELLO_JUCE_DIR}) is not a JUCE source folder: "
                            "it needs CMakeLists.txt and modules/ at its top")
    endif()
    # Out of `all` and out of `cmake --install`: installing the plug-ins must not copy the
    # framework's headers and tools along; what the plug-ins need of it is still built.
    add_subdirectory("${VARDELLO_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()

# Debian strips the codec sources bundled with JUCE: its JUCE takes the system libraries instead.
# A JUCE source folder compiles its own copies (FLAC and Ogg Vorbis under their C names), so there
# the system ones stay out and each codec is linked once.
if(UNIX AND NOT APPLE)
    find_package(PkgConfig REQUIRED)
    if(NOT VARDELLO_JUCE_DIR)
        pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET
            flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
    endif()
    pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
endif()
