#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mascot/EggPose.h"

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

    // --- the pose exchange with the screen (its side is CrtScreen::drawEgg3D)
    /** Message thread: stores the pose block and the image size wanted, marks them dirty and asks the
        render thread for a frame. */
    void submitPose (const vd::mascot::PoseBlock& block, int width, int height);
    /** Message thread: copies the newest published frame when one is there and its number differs
        from `number`; returns whether it copied. */
    bool takeFrame (int& width, int& height, int& number, std::vector<std::uint8_t>& pixels);

    std::mutex mutex;  // guards everything below: the pose block and the hand-back
    vd::mascot::PoseBlock pose {};
    int requestedW = 0, requestedH = 0;
    bool dirty = false;
    int publishedW = 0, publishedH = 0, publishedNumber = -1;
    std::vector<std::uint8_t> published;  // RGBA, rows bottom-up
    bool newFrame = false;
    // ---

    juce::OpenGLContext context;
    std::unique_ptr<juce::Component> child;
    std::atomic<bool> failed { false };
};
