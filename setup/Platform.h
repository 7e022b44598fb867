#pragma once

#include <juce_core/juce_core.h>

/** The few operating-system services the installer and the downloads need, behind one interface.
    Platform_mac.cpp answers them on macOS, Platform_linux.cpp elsewhere; nothing else in the
    product asks which system it runs on. Every function may be called from any thread. */
namespace vd::platform
{
/** The uv release target for this machine ("aarch64-apple-darwin", "x86_64-apple-darwin",
    "x86_64-unknown-linux-gnu", ...). An Apple-silicon Mac answers "aarch64-apple-darwin" also for a
    process that runs translated for Intel. */
juce::String uvTarget();

/** The system and its version for the install log, e.g. "Mac OSX 14.5". */
juce::String systemDescription();

/** The processor's brand string; empty when the system does not say. */
juce::String cpuBrand();

/** Removes the download quarantine mark from a file; a missing mark is no error. */
void removeQuarantine (const juce::File& file);

/** Where a symbolic link points (the link itself when it is none). */
juce::File linkTarget (const juce::File& link);

/** Bytes free for the user on the volume that holds the file or folder (or its nearest existing
    parent); 0 when that cannot be asked. */
juce::int64 bytesFreeOnVolume (const juce::File& where);

/** The system's tar program, which unpacks the uv archive. */
juce::String tarProgram();

/** The value of uv's "--torch-backend" for the package install, or empty to leave the option
    out. On Linux the package index's PyTorch is the CUDA build (about 2.7 GB of wheels); "auto"
    lets uv take the CPU build where it finds no GPU driver. macOS has one build: nothing to choose. */
juce::String torchBackend();
} // namespace vd::platform
