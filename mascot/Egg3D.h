#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mascot/Egg3DPose.h"

/** The OpenGL egg: renders the pose it was last given into an off-screen frame buffer on the
    context's render thread, reads the image back and publishes it for the screen to take.
    The context is attached to a 2 x 2 child of the screen that only hosts it.

    Threads: `attach`, `detach`, `setPose`, `takeFrame` on the message thread; the three renderer
    callbacks on the render thread (closing also on the message thread while it detaches, with the
    context current). The pose block and the hand-back are shared only under `mutex`, held for
    copies, never during GL calls. GL objects are made and freed only while this context is current. */
class Egg3D : public juce::OpenGLRenderer
{
public:
    /** fragmentShader: the shader text to build (the egg's own when null; tests pass a broken one). */
    explicit Egg3D (const char* fragmentShader = nullptr);
    ~Egg3D() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Creates the child on parent and attaches the context to it (message thread). */
    void attach (juce::Component& parent);
    /** Detaches the context, deletes the child and forgets that a frame is waiting (message thread). */
    void detach();
    bool attached() const { return child != nullptr; }
    bool hasFailed() const { return failed.load(); }

    /** Hands over the pose and image size; a changed pose is rendered on the next repaint, which this
        asks for (message thread). */
    void setPose (const vd::egg3d::PoseBlock& pose, int width, int height);

    /** Copies the newest published frame when it is not the one numbered `number`; true when copied
        (message thread). */
    bool takeFrame (int& number, int& width, int& height, std::vector<std::uint8_t>& pixels);

    /** Process-wide tally of GL objects (program, frame buffer, vertex buffer): made, freed with this
        renderer's context current, and given up without a GL call because no context was current. */
    struct GlTally
    {
        std::atomic<int> made { 0 }, freed { 0 }, abandoned { 0 };
    };
    static GlTally& glTally();

    //==============================================================================================
    juce::OpenGLContext context;
    std::unique_ptr<juce::Component> child;
    std::unique_ptr<juce::OpenGLShaderProgram> program;   // render thread
    std::unique_ptr<juce::OpenGLFrameBuffer> frameBuffer; // render thread
    juce::uint32 vertexBuffer = 0;                        // render thread
    std::mutex mutex;
    vd::egg3d::PoseBlock pose;          // under mutex
    int requestedW = 0, requestedH = 0; // under mutex
    bool dirty = false;                 // under mutex
    int publishedW = 0, publishedH = 0; // under mutex
    int publishedNumber = 0;            // under mutex
    std::vector<std::uint8_t> published; // under mutex; RGBA, rows bottom-up
    int frameCounter = 0;               // under mutex
    bool newFrame = false;              // under mutex
    std::vector<std::uint8_t> backBuffer; // render thread
    std::atomic<bool> failed { false };

private:
    const char* fragmentShader;

    bool contextIsCurrent() const;
    void buildProgram();
    void freeGlObjects();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Egg3D)
};
