#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace vd
{
class SettingsFile;
class NetworkStop;

/** Compares two version texts piece by piece at the dots, numerically; a missing piece is 0 and a
    piece counts by its leading digits. Negative when a is older than b, 0 when equal, positive
    when a is newer. */
int compareVersions (const juce::String& a, const juce::String& b);

/** The version named by a feed's text: its "vardello" member, trimmed, when it is digits and dots
    only; empty for anything else (not JSON, a text parseOutsideJson refuses, missing member,
    "1.3.0-beta"). */
juce::String feedVersion (const juce::String& feedText);

/** Whether a check should fetch now: always with an address override, else when the stored time
    (decimal text of milliseconds since 1970, leading digits, 0 when malformed) is a day old. */
bool updateDue (juce::int64 nowMs, const juce::String& storedCheckedText, bool overrideCounts);

/** Finds out whether a newer version of the plug-in exists: reads the version feed at most once a
    day in one short background fetch, which the owner joins before it goes.

    begin, available and complete are called on the message thread. */
class UpdateCheck
{
public:
    /** Where the last stored check lives (the machine-wide preferences). The screen connects it;
        PropertiesRecord below keeps it in the settings file. Message thread only. */
    class Record
    {
    public:
        virtual ~Record() = default;
        /** The latest version found by the last stored check; empty when none. */
        virtual juce::String storedVersion() = 0;
        /** The time of the last stored check as its raw decimal text; empty when none. */
        virtual juce::String storedCheckTime() = 0;
        /** Stores a finished check and saves at once when anything changed. */
        virtual void store (juce::int64 checkedMs, const juce::String& version) = 0;
    };

    /** The record kept in a properties file under "updateChecked", "updateVersion"; storing
        removes the obsolete "updateUrl". */
    class PropertiesRecord : public Record
    {
    public:
        explicit PropertiesRecord (SettingsFile& file) : props (file) {}
        juce::String storedVersion() override;
        juce::String storedCheckTime() override;
        void store (juce::int64 checkedMs, const juce::String& version) override;

    private:
        SettingsFile& props;
    };

    /** What the check depends on outside itself; tests replace the clock and the environment. */
    struct Config
    {
        std::function<juce::int64()> nowMs;          // wall clock, milliseconds since 1970
        std::function<juce::String()> overrideUrl;   // "VD_UPDATE_URL", empty when unset
        juce::String feedUrl;                        // the maker's version feed
        juce::String pageUrl;                        // the product's web page
        static Config defaults();
    };

    /** Shared by the check and its fetch thread. */
    struct Shared
    {
        std::mutex mutex;
        juce::String latest;                         // guarded by mutex
        std::atomic<bool> done { false };
        std::atomic<bool> ended { false };           // the fetch has returned, with or without a result
    };

    UpdateCheck();
    explicit UpdateCheck (Config config);
    /** Cancels a fetch in flight and joins its thread. */
    ~UpdateCheck();

    /** Acts once for the life of this object: shows a version stored earlier at once and starts
        the fetch when it is due. */
    void begin (Record& prefs, const juce::String& runningVersion);

    /** The newer version and its page address, or two empty texts. */
    std::pair<juce::String, juce::String> available() const;

    /** Takes a finished fetch's result, if any, and stores it in prefs (not with an override).
        Returns whether a result was taken. Called by the screen's frame timer. */
    bool complete (Record& prefs);

    /** Whether the fetch thread was started (it is started at most once per object). */
    bool fetchStarted() const;
    /** Whether a started fetch has returned (its result, if any, waits for complete). */
    bool fetchEnded() const { return shared->ended.load(); }

    static constexpr juce::int64 dayMs = 86400000;

private:
    static juce::String fetchText (const juce::String& address, NetworkStop& network);
    static void fetch (std::shared_ptr<Shared> shared, juce::String address, std::shared_ptr<NetworkStop> network);

    Config config;
    std::shared_ptr<Shared> shared;
    mutable std::mutex mutex;
    juce::String current, latest, page;              // guarded by mutex
    bool begun = false;                              // guarded by mutex
    std::shared_ptr<NetworkStop> network;            // lets the owner end a fetch that waits on the network
    std::thread fetcher;                             // message thread starts and joins it

    JUCE_DECLARE_NON_COPYABLE (UpdateCheck)
};
} // namespace vd
