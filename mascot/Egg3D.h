#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>

/** The OpenGL egg renderer's attachment to the screen: a 2 x 2 child component that hosts the
    context. The renderer draws nothing yet; the screen keeps using its 2D egg. */
class Egg3D : public juce::OpenGLRenderer
{
public:
    Egg3D();
    ~Egg3D() override;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    /** Creates the child on parent and attaches the context to it (message thread). */
    void attach (juce::Component& parent);
    /** Detaches the context and deletes the child (message thread). */
    void detach();
    bool attached() const { return child != nullptr; }
    bool hasFailed() const { return failed.load(); }

    juce::OpenGLContext context;
    std::unique_ptr<juce::Component> child;
    std::atomic<bool> failed { false };
};
