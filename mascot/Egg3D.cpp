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
    context.detach();
    child.reset();
}
