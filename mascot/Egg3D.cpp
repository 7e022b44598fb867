#include "mascot/Egg3D.h"

#include "mascot/Egg3DRamps.h"
#include "mascot/Egg3DShader.h"

using namespace juce::gl;

namespace
{
/** The ramp table, built once per process by whichever render thread needs it first. */
const float* ramps()
{
    static const auto table = vd::egg3d::rampTable();
    return table.data();
}

constexpr GLfloat triangle[6] = { -1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f };
} // namespace

Egg3D::GlTally& Egg3D::glTally()
{
    static GlTally tally;
    return tally;
}

Egg3D::Egg3D (const char* fragment) : fragmentShader (fragment != nullptr ? fragment : vd::egg3d::fragmentShaderSource())
{
    context.setRenderer (this);
    // The child only hosts the context: nothing of it is painted, so the render thread never needs
    // the message thread's lock.
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (false);
}

Egg3D::~Egg3D()
{
    detach();
    // Detaching closed the context and freed everything on it; whatever is left was made on a context
    // that is gone, and a GL call here (on the message thread, no context current) would be wrong.
    freeGlObjects();
    published.clear();
    backBuffer.clear();
}

void Egg3D::attach (juce::Component& parent)
{
    if (child != nullptr)
        return;
    child = std::make_unique<juce::Component>();
    child->setInterceptsMouseClicks (false, false);
    child->setVisible (true);
    parent.addChildComponent (*child);
    child->setBounds (0, 0, 2, 2);
    child->repaint();
    context.detach();
    context.attachTo (*child);
}

void Egg3D::detach()
{
    if (child == nullptr)
        return;
    context.detach();
    child.reset();
    const std::lock_guard<std::mutex> lock (mutex);
    newFrame = false;
}

void Egg3D::setPose (const vd::egg3d::PoseBlock& newPose, int width, int height)
{
    bool wanted = false;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (newPose != pose || width != requestedW || height != requestedH)
        {
            pose = newPose;
            requestedW = width;
            requestedH = height;
            dirty = true;
        }
        wanted = dirty;
    }
    if (wanted)
        context.triggerRepaint();
}

bool Egg3D::takeFrame (int& number, int& width, int& height, std::vector<std::uint8_t>& pixels)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (! newFrame || publishedNumber == number)
        return false;
    width = publishedW;
    height = publishedH;
    number = publishedNumber;
    pixels = published;
    return true;
}

bool Egg3D::contextIsCurrent() const { return juce::OpenGLContext::getCurrentContext() == &context; }

void Egg3D::newOpenGLContextCreated() { buildProgram(); }

void Egg3D::buildProgram()
{
    auto& tally = glTally();
    if (program != nullptr)
    {
        program.reset();
        ++tally.freed;
    }
    auto made = std::make_unique<juce::OpenGLShaderProgram> (context);
    ++tally.made;
    const bool ok = made->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vd::egg3d::vertexShaderSource()))
                    && made->addFragmentShader (
                        juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShader))
                    && made->link();
    if (! ok)
    {
        DBG ("Egg3D shader: " << made->getLastError());
        made.reset();
        ++tally.freed;
        failed = true;
        return;
    }
    program = std::move (made);

    glGenBuffers (1, &vertexBuffer);
    ++tally.made;
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) sizeof (triangle), triangle, GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void Egg3D::renderOpenGL()
{
    juce::OpenGLHelpers::clear (juce::Colours::black);
    if (program == nullptr)
        return;

    vd::egg3d::PoseBlock block;
    int w = 0, h = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (! dirty)
            return;
        dirty = false;
        block = pose;
        w = requestedW;
        h = requestedH;
    }
    if (w < 4 || h < 4)
        return;

    auto& tally = glTally();
    if (frameBuffer == nullptr || frameBuffer->getWidth() != w || frameBuffer->getHeight() != h)
    {
        if (frameBuffer != nullptr)
            ++tally.freed;
        frameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
        if (! frameBuffer->initialise (context, w, h))
        {
            frameBuffer.reset();
            failed = true;
            return;
        }
        ++tally.made;
    }

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    frameBuffer->makeCurrentRenderingTarget();
    glViewport (0, 0, w, h);
    glDisable (GL_BLEND);
    juce::OpenGLHelpers::clear (juce::Colours::transparentBlack);
    program->use();

    for (const auto& u : vd::egg3d::uniformsFor (block, w, h))
    {
        const GLint at = glGetUniformLocation (program->getProgramID(), u.name);
        if (at < 0)
            continue;
        if (u.size == 1)
            glUniform1f (at, u.v[0]);
        else if (u.size == 2)
            glUniform2f (at, u.v[0], u.v[1]);
        else
            glUniform3f (at, u.v[0], u.v[1], u.v[2]);
    }
    const GLint rampsAt = glGetUniformLocation (program->getProgramID(), "R");
    if (rampsAt >= 0)
        glUniform3fv (rampsAt, vd::egg3d::rampEntries, ramps());

    const GLint attribute = glGetAttribLocation (program->getProgramID(), "a");
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    if (attribute >= 0)
    {
        glEnableVertexAttribArray ((GLuint) attribute);
        glVertexAttribPointer ((GLuint) attribute, 2, GL_FLOAT, GL_FALSE, 2 * sizeof (GLfloat), nullptr);
        glDrawArrays (GL_TRIANGLES, 0, 3);
        glDisableVertexAttribArray ((GLuint) attribute);
    }
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    backBuffer.resize ((size_t) w * (size_t) h * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, backBuffer.data());
    frameBuffer->releaseAsRenderingTarget();
    glViewport (viewport[0], viewport[1], viewport[2], viewport[3]);

    const std::lock_guard<std::mutex> lock (mutex);
    publishedW = w;
    publishedH = h;
    publishedNumber = ++frameCounter;
    std::swap (backBuffer, published);
    newFrame = true;
}

void Egg3D::openGLContextClosing() { freeGlObjects(); }

void Egg3D::freeGlObjects()
{
    auto& tally = glTally();
    const bool current = contextIsCurrent();
    const int count = (vertexBuffer != 0 ? 1 : 0) + (frameBuffer != nullptr ? 1 : 0) + (program != nullptr ? 1 : 0);
    if (count == 0)
        return;
    if (current)
    {
        if (vertexBuffer != 0)
            glDeleteBuffers (1, &vertexBuffer);
        frameBuffer.reset();
        program.reset();
        tally.freed += count;
    }
    else
    {
        // Names of a context that is not current: deleting them here would hit whatever context is
        // current, or none. They went with their context.
        jassertfalse;
        (void) program.release();
        (void) frameBuffer.release();
        tally.abandoned += count;
    }
    vertexBuffer = 0;
}
