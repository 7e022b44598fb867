/*
 * Brings the canvas to the window in three stages. composite turns it into frameImage, collects
 * the changed rows and merges the 3D egg into its own image; repaintChanges turns those changes
 * into repaint areas and empties the list; paint scales the finished images and lays the overlay
 * and band on top. The shared members carry the state between stages: frameChanges and merged3d
 * wait for repaintChanges, while hdScale and crtKey are set by paint and read back by
 * repaintChanges.
 */
#include "ui/screen/CrtScreen.h"

#include "ui/screen/CrtComposite.h"
#include "ui/screen/CrtOverlay.h"
#include "ui/screen/CrtRepaint.h"

#include <utility>

// Eco mode forces level 2, which has no glow, overlay or band; otherwise the stored setting is
// clamped to 0..2.
int CrtScreen::crtLevel() const { return ecoOn() ? 2 : juce::jlimit (0, 2, uiInt ("crt", 1)); }

void CrtScreen::composite (double now)
{
    const int w = canvas.image.getWidth(), h = canvas.image.getHeight();
    if (! frameImage.isValid() || frameImage.getWidth() != w || frameImage.getHeight() != h)
    {
        frameImage = juce::Image (juce::Image::ARGB, w, h, false);
        // The memory describes the pixels of the old image, so it must go with it; the new image
        // starts with undefined content.
        frameMemory.reset();
    }

    const int level = crtLevel();
    vd::crt::GlowState glow { glowGrid, glowScratch, glowPixels, glowTick, glowKey };
    {
        juce::Image::BitmapData src (canvas.image, juce::Image::BitmapData::readOnly);
        // Read as well as written: the rows that did not change keep the last frame's pixels.
        juce::Image::BitmapData dst (frameImage, juce::Image::BitmapData::readWrite);
        auto runs = vd::crt::compositeChanges (vd::crt::PixelRows::of (src), canvas.density, level, now, glow, frameMemory,
                                               vd::crt::PixelRows::of (dst));
        // Frames made without a repaint asked for in between add up (the constructor's, for one).
        frameChanges.insert (frameChanges.end(), runs.begin(), runs.end());
        // A long list is replaced by one run over the full height, which keeps it from growing
        // while no repaint is asked for.
        if (frameChanges.size() > 64)
            frameChanges = { { 0, h } };
    }

    // The 3D egg's frame, coloured like the canvas below it; only what the mask lets through shows.
    const bool frameComplete = frame3dW > 0 && frame3dH > 0 && frame3d.size() == (size_t) frame3dW * (size_t) frame3dH * 4
                               && place3dW > 0 && place3dH > 0 && mask.size() == (size_t) place3dW * (size_t) place3dH;
    // merge3D gets raw pointers, so the sizes have to match first: 4 bytes per frame pixel, and
    // one mask entry per canvas pixel of the egg's place.
    if (! drew3d || ! frameComplete)
        return;
    if (! image3d.isValid() || image3d.getWidth() != frame3dW || image3d.getHeight() != frame3dH)
    {
        image3d = juce::Image (juce::Image::ARGB, frame3dW, frame3dH, true);
        merge3dMemory = {};
    }
    vd::crt::Merge3D m { frame3d.data(), frame3dW, frame3dH, place3dX, place3dY, place3dW, place3dH, mask.data() };
    // Without a glow buffer of the exact canvas size the egg is merged as at level 2, with no glow
    // pointer.
    const bool glowReady = level < 2 && glowPixels.size() == (size_t) w * (size_t) h * 3;
    const auto params = vd::crt::blendParams (level, now);
    const bool glowMoved = glowReady && vd::crt::anyMarked (frameMemory.glowChanged, place3dY, place3dY + place3dH);
    // The merge is skipped when the memory finds nothing due. Glow changes under the egg's rows
    // count as well, as its colours take in the glow there.
    if (! merge3dMemory.due (m, frame3dNumber, glowReady ? level : 2, glowReady ? params.brightness : 256, glowMoved))
        return;
    // Stays set until repaintChanges takes it, so a merge is not lost if several frames are made
    // before that.
    merged3d = true;
    juce::Image::BitmapData out (image3d, juce::Image::BitmapData::writeOnly);
    vd::crt::merge3D (m, glowReady ? level : 2, params, glowReady ? glowPixels.data() : nullptr, w, h,
                      vd::crt::PixelRows::of (out));
}

void CrtScreen::repaintChanges()
{
    const int W = getWidth(), H = getHeight(), level = crtLevel();
    vd::crt::RepaintInput in;
    in.width = W;
    in.height = H;
    in.frameHeight = frameImage.isValid() ? frameImage.getHeight() : 1;
    in.frameRows = frameChanges;
    frameChanges.clear();

    // A new size, level, density or display scale, or an overlay that paint will build anew: the whole window.
    auto key = juce::String (W) + "x" + juce::String (H) + "/" + juce::String (frameImage.getWidth()) + "x"
               + juce::String (in.frameHeight) + "/" + juce::String (level) + "/" + juce::String (hdScale);
    const bool overlayDue = level < 2
                            && vd::crt::overlayKey (juce::jmax (1, juce::roundToInt (hdScale * (float) W)),
                                                    juce::jmax (1, juce::roundToInt (hdScale * (float) H)), level,
                                                    canvas.density)
                                   != crtKey;
    // While a live resize holds back the new overlay, crtKey stays old and each call asks for the
    // whole window.
    in.whole = key != shownKey || overlayDue;
    shownKey = key;

    if (level == 0)
    {
        auto band = vd::crt::rollingBand (renderTime, (float) H);
        in.bandNow = vd::crt::bandRows (band.top, band.height);
    }
    // The 3D egg's image lies over the frame: shown again where it was and is when it was made anew.
    std::optional<vd::crt::RowSpan> egg;
    if (drew3d && image3d.isValid())
        egg = vd::crt::RowSpan { place3dY, place3dY + place3dH };
    const bool eggMoved = egg.has_value() != eggShown.has_value()
                          || (egg && (egg->y1 != eggShown->y1 || egg->y2 != eggShown->y2));
    // The exchange has to stand first: behind the || it would be skipped whenever the egg moved,
    // and the flag would stay set for the next call.
    if (std::exchange (merged3d, false) || eggMoved)
    {
        in.eggNow = egg;
        in.eggBefore = eggShown;
    }
    eggShown = egg;
    // When the level is no longer 0, bandNow keeps its default, but the last band is still passed
    // on once so that its old rows are covered.
    in.bandBefore = std::exchange (bandShown, in.bandNow);

    for (auto area : vd::crt::repaintAreas (in))
        repaint (area);
}

void CrtScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    // The display scale is known only while painting, so repaintChanges works with the value from
    // the last paint.
    hdScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float W = (float) getWidth(), H = (float) getHeight();

    if (frameImage.isValid())
    {
        const float sx = W / (float) frameImage.getWidth(), sy = H / (float) frameImage.getHeight();
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (frameImage, juce::AffineTransform::scale (sx, sy));
        // The egg's image may be finer or coarser than its place on the canvas: 400 pixels for a
        // place 200 wide, with sx 1.5, are scaled by 200 * 1.5 / 400 = 0.75.
        if (drew3d && image3d.isValid())
            g.drawImageTransformed (image3d,
                                    juce::AffineTransform::scale ((float) place3dW * sx / (float) image3d.getWidth(),
                                                                  (float) place3dH * sy / (float) image3d.getHeight())
                                        .translated ((float) place3dX * sx, (float) place3dY * sy));
    }

    const int level = crtLevel();
    if (level >= 2)
        return;

    const int pw = juce::jmax (1, juce::roundToInt (hdScale * W));
    const int ph = juce::jmax (1, juce::roundToInt (hdScale * H));
    auto key = vd::crt::overlayKey (pw, ph, level, canvas.density);
    // Building visits every physical pixel, so during a live resize the old overlay is stretched
    // to fit instead.
    if (key != crtKey && ! liveResize)
    {
        crtKey = key;
        crtOverlay = vd::crt::buildOverlay (pw, ph, level, canvas.density);
    }
    if (crtOverlay.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // The overlay has physical size but is drawn in component units: at scale 2 a 1920 pixel
        // overlay on a 960 wide component is drawn at 0.5, one overlay pixel per device pixel.
        g.drawImageTransformed (crtOverlay, juce::AffineTransform::scale (W / (float) crtOverlay.getWidth(),
                                                                          H / (float) crtOverlay.getHeight()));
    }
    // Uses the same renderTime and height as repaintChanges, so the band falls on the rows that
    // were asked for.
    if (level == 0)
        vd::crt::drawRollingBand (g, vd::crt::rollingBand (renderTime, H), W);
}
