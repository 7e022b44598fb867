/*
 * Passes poses to an OpenGL context and finished frames back to the caller, both through fields
 * guarded by one mutex.
 */
#include "mascot/Egg3D.h"

Egg3D::Egg3D() { context.setRenderer (this); }

Egg3D::~Egg3D() { detach(); }

void Egg3D::attach (juce::Component& parent)
{
    if (child != nullptr)
        return;
    child = std::make_unique<juce::Component>();
    child->setInterceptsMouseClicks (false, false);
    child->setBounds (0, 0, 2, 2);
    parent.addAndMakeVisible (*child);
    child->repaint();
    context.detach();
    context.setContinuousRepainting (false);
    context.attachTo (*child);
}

void Egg3D::detach()
{
    if (child == nullptr)
        return;
    // Detached before the child it is attached to goes, and before the mutex is taken: detaching
    // waits for the render thread, which could itself be waiting for the mutex.
    context.detach();
    child.reset();
    const std::lock_guard<std::mutex> lock (mutex);
    newFrame = false;
}

void Egg3D::submitPose (const vd::mascot::PoseBlock& block, int width, int height)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pose = block;
        requestedW = width;
        requestedH = height;
        dirty = true;
    }
    context.triggerRepaint();
}

bool Egg3D::takeFrame (int& width, int& height, int& number, std::vector<std::uint8_t>& pixels)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // number is also an input, the frame the caller already has; on false the outputs stay
    // untouched.
    if (! newFrame || publishedNumber == number)
        return false;
    width = publishedW;
    height = publishedH;
    number = publishedNumber;
    pixels = published;
    return true;
}
