#include "core/EngineProtocol.h"

#include "core/OutsideNumbers.h"

namespace vd::protocol
{
namespace
{
    // Every number is read as a double and range-checked before it becomes an int or a float:
    // a line may hold 1e300 or an integer too large for any int.
    double numberOf (const juce::var& obj, const char* key) { return (double) obj[key]; }

    Grid readGrid (const juce::var& obj, const juce::DynamicObject& fields)
    {
        Grid g;
        g.bpm = numberOf (obj, "bpm");
        g.downbeat = numberOf (obj, "downbeat");
        g.beatsPerBar = juce::jmax (1, saturatedInt (numberOf (obj, "beats_per_bar")));
        g.found = fields.hasProperty ("found") ? (bool) obj["found"] : true;
        g.steady = (bool) obj["steady"];
        return g;
    }

    /** The note, or nothing when its pitch is no number an int holds. */
    std::optional<Note> readNote (const juce::var& obj)
    {
        auto pitch = intWithin (numberOf (obj, "pitch"));
        if (! pitch)
            return std::nullopt;
        Note n;
        n.pitch = *pitch;
        n.start = numberOf (obj, "start");
        n.end = numberOf (obj, "end");
        n.inst = obj["inst"].toString().toStdString();
        n.loud = unitLoudness (numberOf (obj, "loud"));
        return n;
    }

    float readProgress (const juce::var& obj)
    {
        auto done = saturatedInt (numberOf (obj, "done"));
        auto total = saturatedInt (numberOf (obj, "total"));
        if (total < 1)
            total = 1;
        return (float) done / (float) total;
    }

    /** True when some number outside the strings has more than 18 digits before its point or
        exponent: the framework's reader gathers those digits in a 64-bit integer first, which
        overflows from the 19th digit on. Digits after a point or an exponent's sign or letter
        are read as a double and do not count. */
    bool hasOverlongInteger (const std::string& bytes)
    {
        char quote = 0;
        int run = 0;
        bool inNumber = false;  // the run is the integer part of a number
        char before = ' ';
        for (std::size_t i = 0; i < bytes.size(); ++i)
        {
            const char c = bytes[i];
            if (quote != 0)
            {
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    quote = 0;
                before = c;
                continue;
            }
            if (c >= '0' && c <= '9')
            {
                if (run == 0)
                    inNumber = ! ((before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') || before == '_'
                                  || before == '.' || before == '+');
                if (++run > 18 && inNumber)
                    return true;
            }
            else
            {
                run = 0;
                if (c == '"' || c == '\'')
                    quote = c;
            }
            before = c;
        }
        return false;
    }
} // namespace

Message readLine (const std::string& bytes)
{
    Message m;
    // Anything the engine's libraries might leak is not ours to decode; JSON is UTF-8 only.
    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return m;

    auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size()).trim();
    if (text.isEmpty() || hasOverlongInteger (bytes))
        return m;

    auto obj = juce::JSON::parse (text);
    auto* fields = obj.getDynamicObject();
    if (! obj.isObject() || fields == nullptr)
        return m;

    auto type = obj["type"].toString();
    if (type == "note")
    {
        if (auto note = readNote (obj))
        {
            m.type = MessageType::note;
            m.note = std::move (*note);
        }
    }
    else if (type == "progress")
    {
        m.type = MessageType::progress;
        m.fraction = readProgress (obj);
    }
    else if (type == "status")
    {
        m.type = MessageType::status;
        m.text = obj["msg"].toString();
    }
    else if (type == "grid")
    {
        m.type = MessageType::grid;
        m.grid = readGrid (obj, *fields);
    }
    else if (type == "error")
    {
        m.type = MessageType::error;
        m.text = obj["msg"].toString();
    }
    else if (type == "done")
    {
        m.type = MessageType::done;
    }
    return m;
}

juce::StringArray commandLine (const juce::File& python, const juce::File& script, const juce::File& audio,
                               const juce::String& model, bool tempoOnly, const juce::StringArray& instruments)
{
    juce::StringArray args{
        python.getFullPathName(), "-u", script.getFullPathName(), "--audio", audio.getFullPathName(), "--model", model};
    if (tempoOnly)
        args.add ("--tempo");
    else if (! instruments.isEmpty())
        args.addArray ({"--instruments", instruments.joinIntoString (",")});
    args.removeEmptyStrings (false);
    return args;
}
} // namespace vd::protocol
