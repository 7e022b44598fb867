#include <gtest/gtest.h>

#include "setup/MakerService.h"

#include <juce_core/juce_core.h>

// What hosts read about the maker (the VST3 factory's vendor URL and e-mail, which the framework
// takes from these definitions of the shared code) is what the plug-in's own texts name: both come
// from the build's one definition of the maker's addresses.
TEST (MakerAddresses, TheFormatsVendorFieldsAreTheAddressesThePlugInNames)
{
    EXPECT_STREQ (JucePlugin_ManufacturerWebsite, vd::maker::webSite);
    EXPECT_STREQ (JucePlugin_ManufacturerEmail, vd::maker::supportEmail);

    // A web site a host can open, on the site the screen names, holding the product page.
    const juce::String site (vd::maker::webSite);
    EXPECT_TRUE (site.startsWith ("https://")) << site;
    EXPECT_TRUE (site.endsWith ("/")) << site;
    EXPECT_EQ (juce::URL (site).getDomain(), vd::maker::site);
    EXPECT_TRUE (juce::String (vd::maker::productPage).startsWith (site)) << vd::maker::productPage;

    // The plain support address, as the VST3 factory reports it (no scheme, one "@").
    const juce::String email (vd::maker::supportEmail);
    EXPECT_EQ (email.indexOfChar ('@'), email.lastIndexOfChar ('@')) << email;
    EXPECT_GT (email.indexOfChar ('@'), 0) << email;
    EXPECT_FALSE (email.contains (":")) << email;
}
