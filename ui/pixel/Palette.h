#pragma once

#include <array>
#include <cstdint>

// The screen's colours: five named palettes of 48 slots, the live palette every drawing reads, the
// fixed instrument-family colours and labels, and the names of the CRT strengths.
// Drawing code brings them in with `using namespace vd::palette;` and reads P[13], FAM[f], FN[f].
// Message thread only.
namespace vd::palette
{
constexpr int numSlots = 48;
constexpr int numPalettes = 5;
constexpr int transparentSlot = 47;

/** A palette: its name (shown by the COLORS row) and 48 non-premultiplied 0xAARRGGBB colours. */
struct Palette
{
    const char* name;
    std::array<std::uint32_t, numSlots> colours;

    /** The colour of a slot; a slot outside 0..47 reads as transparent (and asserts in debug builds). */
    std::uint32_t operator[] (int slot) const noexcept;
};

/** LAB, DARK, PHOSPHOR, AMBER, TOXIC: the palette index 0..4 of the "colors" preference. */
extern const std::array<Palette, numPalettes> kPal;

/** The live palette: a copy of LAB until the first frame, then of the chosen palette every frame. */
extern Palette P;

/** Copies kPal[index] (index limited to 0..4) into P. */
void selectLivePalette (int index) noexcept;

/** Instrument-family colours by family index (KEYS, GUITAR, BASS, DRUMS, SYNTH, STRINGS, WINDS,
    VOICE); the same in every palette. */
extern const std::array<std::uint32_t, 8> FAM;

/** Three-letter family labels of the chips, in family order. */
extern const std::array<const char*, 8> FN;

/** Names of the CRT strengths by "crt" value: 0 STRONG, 1 LIGHT, 2 OFF. */
extern const std::array<const char*, 3> kCrt;
} // namespace vd::palette
