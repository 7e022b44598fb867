#include "setup/UpdateCheck.h"
#include "setup/Download.h"
#include "setup/MakerService.h"
#include "setup/NetworkAnswer.h"
#include "setup/NetworkStop.h"
#include "core/input/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vd
{
namespace
{
constexpr int kConnectTimeoutMs = 5000;
constexpr int kMaxRedirects = 3;

/** The leading decimal digits of a piece without leading zeros ("007x" gives "7", "x" gives ""),
    so pieces of any length compare as numbers by length, then by text. */
juce::String leadingNumber (const juce::String& piece)
{
    auto digits = piece.initialSectionContainingOnly ("0123456789");
    while (digits.startsWithChar ('0'))
        digits = digits.substring (1);
    return digits;
}

juce::StringArray versionPieces (const juce::String& version)
{
    juce::StringArray pieces;
    pieces.addTokens (version.trim(), ".", {});
    return pieces;
}
} // namespace

int compareVersions (const juce::String& a, const juce::String& b)
{
    auto pa = versionPieces (a), pb = versionPieces (b);
    for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
    {
        auto x = leadingNumber (pa[i]), y = leadingNumber (pb[i]);  // a missing piece reads as "", i.e. 0
        if (x.length() != y.length())
            return x.length() < y.length() ? -1 : 1;
        if (auto c = x.compare (y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

juce::String feedVersion (const juce::String& feedText)
{
    auto version = parseOutsideJson (feedText).getProperty ("vardello", {}).toString().trim();
    if (version.isNotEmpty() && version.containsOnly ("0123456789."))
        return version;
    return {};
}

bool updateDue (juce::int64 nowMs, const juce::String& storedCheckedText, bool overrideCounts)
{
    if (overrideCounts)
        return true;
    auto last = storedCheckedText.trimStart().initialSectionContainingOnly ("0123456789").getLargeIntValue();
    return nowMs - last >= UpdateCheck::dayMs;
}

//==============================================================================
juce::String UpdateCheck::PropertiesRecord::storedVersion() { return props.getValue ("updateVersion"); }
juce::String UpdateCheck::PropertiesRecord::storedCheckTime() { return props.getValue ("updateChecked"); }

void UpdateCheck::PropertiesRecord::store (juce::int64 checkedMs, const juce::String& version)
{
    props.setValue ("updateChecked", juce::String (checkedMs));
    props.setValue ("updateVersion", version);
    props.removeValue ("updateUrl");
    props.saveIfNeeded();
}

//==============================================================================
UpdateCheck::Config UpdateCheck::Config::defaults()
{
    Config c;
    c.nowMs = [] { return juce::Time::currentTimeMillis(); };
    c.overrideUrl = [] { return juce::SystemStats::getEnvironmentVariable ("VD_UPDATE_URL", {}); };
    c.feedUrl = vd::maker::versionFeed;
    c.pageUrl = vd::maker::productPage;
    return c;
}

UpdateCheck::UpdateCheck() : UpdateCheck (Config::defaults()) {}

UpdateCheck::UpdateCheck (Config c)
    : config (std::move (c)), shared (std::make_shared<Shared>()), network (std::make_shared<NetworkStop>())
{
}

UpdateCheck::~UpdateCheck()
{
    network->stop();
    if (fetcher.joinable())
        fetcher.join();
}

void UpdateCheck::begin (Record& prefs, const juce::String& runningVersion)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (begun)
        return;
    begun = true;
    current = runningVersion;
    latest = prefs.storedVersion();
    page = latest.isNotEmpty() ? config.pageUrl : juce::String();

    auto override = config.overrideUrl();
    if (! updateDue (config.nowMs(), prefs.storedCheckTime(), override.isNotEmpty()))
        return;

    auto address = override.isNotEmpty() ? override : config.feedUrl;
    fetcher = std::thread (&UpdateCheck::fetch, shared, address, network);
}

std::pair<juce::String, juce::String> UpdateCheck::available() const
{
    std::lock_guard<std::mutex> lock (mutex);
    if (latest.isEmpty() || compareVersions (current, latest) >= 0)
        return {};
    return { latest, page };
}

bool UpdateCheck::complete (Record& prefs)
{
    if (! shared->done.load())
        return false;

    juce::String found;
    {
        std::lock_guard<std::mutex> lock (shared->mutex);
        found = shared->latest;
        shared->done = false;
    }
    {
        std::lock_guard<std::mutex> lock (mutex);
        latest = found;
        page = found.isNotEmpty() ? config.pageUrl : juce::String();
    }
    // A feed given by hand is for trying things out: it must not move the machine's daily check.
    if (config.overrideUrl().isEmpty())
        prefs.store (config.nowMs(), found);
    return true;
}

bool UpdateCheck::fetchStarted() const { return fetcher.joinable(); }

// The feed is read up to a bound and refused when nested deeper than any feed: the check starts by
// itself when a screen opens, so an answer that ran out of memory or stack would take the host down.
juce::String UpdateCheck::fetchText (const juce::String& address, NetworkStop& stop)
{
    DownloadProfile profile;
    profile.connectionTimeoutMs = kConnectTimeoutMs;
    profile.maxRedirects = kMaxRedirects;
    int status = 0;
    auto in = openPart (address, 0, profile, &status, &stop);
    // An error page is no answer: it must not clear a known version nor count as a check.
    if (in == nullptr || ! (status == 0 || (status >= 200 && status < 300)))
        return {};
    return readAnswer (*in);
}

void UpdateCheck::fetch (std::shared_ptr<Shared> shared, juce::String address, std::shared_ptr<NetworkStop> stop)
{
    auto text = fetchText (address, *stop);
    if (text.isNotEmpty())  // else nothing recorded: the next begin after a day tries again
    {
        std::lock_guard<std::mutex> lock (shared->mutex);
        shared->latest = feedVersion (text);
        shared->done = true;
    }
    shared->ended = true;
}
} // namespace vd
