#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The preview synthesiser's voices: starting one for a note, and rendering it a run of samples at a
// time. Audio thread only; nothing here allocates, locks or calls into the system.
//
// A voice is rendered over a whole run of samples in one tight loop, so the callback costs little
// per sample: every exponential envelope advances by one constant factor per sample (e^(-k t) is a
// geometric sequence in the sample count), the kick's and the snare's sines are phasors turned
// sample by sample, and the noise comes from a small inline generator. The age still advances by
// one addition of the sample period per sample, so attack, release and the end of a voice fall on
// the same sample as a plain evaluation of the formulas would put them. Pitched voices, the bulk
// of a full preview, go through the renderer eight at a time in vector lanes (PreviewTones.h).
namespace vd
{
struct PlayNote;

/** White noise, uniform in [0, 1): a counter run through the SplitMix64 finaliser. Successive
    values depend on each other only through one addition, so drawing them costs little time. */
class NoiseSource
{
public:
    explicit NoiseSource (std::uint64_t seed = 0) : counter (seed) {}

    float next()
    {
        auto z = (counter += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return (float) (z >> 40) * (1.0f / 16777216.0f);  // 24 bits: exact in a float, below 1
    }

private:
    std::uint64_t counter;
};

/** What a voice plays, fixed when it starts. */
enum class VoiceSound : std::uint8_t
{
    tone,   // pitched: triangle (with saw unless bass), attack, decay, release
    kick,   // a sine falling from 225 Hz to 45 Hz
    snare,  // noise over a 190 Hz tone
    noise,  // differentiated noise: hats, cymbals, toms, percussion
};

/** One voice of the preview synthesiser. */
struct Voice
{
    bool active = false;
    double phase = 0.0;      // cycles, 0 to 1
    double increment = 0.0;  // phase advance per output sample
    double age = 0.0;        // seconds since the voice started
    double duration = 0.0;   // seconds held before the release
    float gain = 0.0f;
    int family = 0;
    bool drum = false;
    int pitch = 60;
    float lastNoise = 0.0f;
    double releaseStart = -1.0;  // age when the release began; below 0: not released

    // Kept by startVoice and renderVoice so that no sample needs an exp or a sin.
    VoiceSound sound = VoiceSound::tone;
    double ageStep = 0.0;           // the sample period the voice was started for
    double decay = 1.0;             // tone: e^(-3 age); drums: their main decay
    double decayStep = 1.0;         // its factor per sample
    double release = 1.0;           // tone: e^(-(age - releaseStart) / 0.04) once released
    double releaseStep = 1.0;
    double sweep = 1.0;             // kick: e^(-30 age), the pitch fall; snare: the tone's decay
    double sweepStep = 1.0;
    double sine = 0.0, cosine = 1.0;          // kick and snare: the phasor of their sine
    double turn = 0.0, sweepTurn = 0.0;       // kick: radians per sample, plus this times sweep
    double turnSine = 0.0, turnCosine = 1.0;  // snare: its constant turn per sample
};

constexpr int numVoices = 48;
using Voices = std::array<Voice, (size_t) numVoices>;

/** The voice a new note takes: the first inactive one, else the oldest (lowest index among equals). */
int pickVoice (const Voices& voices);

/** Restarts a voice for a play-list note at the given device rate. */
void startVoice (Voice& voice, const PlayNote& note, double deviceRate);

/** Adds the next count samples of an active voice, weighted by its gain, onto out, advancing its
    oscillator, envelopes and age; stops early when the voice dies away (it is then inactive). */
void renderVoice (Voice& voice, float* out, int count, NoiseSource& noise);

/** Adds count samples of every active voice onto out, in voice order. */
void renderVoices (Voices& voices, float* out, int count, NoiseSource& noise);

/** At the end of the loop: pitched voices are released at once, drums ring on. */
void releaseForLoop (Voices& voices);
} // namespace vd
