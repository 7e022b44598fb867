// The shaping parameters as a settings value, and the families found in the result.
#include "core/processor/PluginProcessor.h"

#include "core/notes/Families.h"
#include "core/notes/Shaping.h"
#include "core/processor/Parameters.h"

vd::ShapeSettings VardelloProcessor::shapeSettings() const
{
    // getRawParameterValue gives null for an id that apvts does not hold, so each id read here
    // must belong to an existing parameter.
    auto raw = [this] (const juce::String& id) { return apvts.getRawParameterValue (id)->load(); };

    vd::ShapeSettings s;
    // Percentages become fractions: 75 gives 0.75.
    s.quantize = raw (vd::param::quantize) / 100.0f;
    s.grid = (int) raw (vd::param::grid);
    s.minLen = raw (vd::param::minLen);
    s.legato = raw (vd::param::legato);
    s.dynamics = raw (vd::param::dynamics) / 100.0f;
    s.transpose = (int) raw (vd::param::transpose);

    // Bit f stands for family f: with only families 0 and 2 switched on, the mask is 1 + 4 = 5.
    std::uint32_t mask = 0;
    for (int f = 0; f < vd::numFamilies; ++f)
        if (raw (vd::param::family (f)) > 0.5f)
            mask |= 1u << f;
    s.familyMask = vd::effectiveFamilyMask (mask, detectedFamilies(), ! notes.empty());
    return s;
}

std::uint32_t VardelloProcessor::detectedFamilies() const { return vd::detectedFamilies (notes); }
