// The shaping parameters as a settings value, and the families found in the result.
#include "core/PluginProcessor.h"

#include "core/Families.h"

vd::ShapeSettings VardelloProcessor::shapeSettings() const { return {}; }
std::uint32_t VardelloProcessor::detectedFamilies() const { return vd::detectedFamilies (notes); }
