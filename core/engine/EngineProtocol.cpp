/*
 * Turns each line of engine output into one Message and builds the argument list that starts the
 * engine. A line passes a UTF-8 check, trimming and JSON parsing before its "type" picks how the
 * fields are read; a line that fails on the way leaves the Message at its default type, ignored.
 * No state is kept between calls.
 */
#include "core/engine/EngineProtocol.h"

#include "core/input/OutsideJson.h"
#include "core/input/OutsideNumbers.h"

namespace vd::protocol
{
namespace
{
    // Every number is read as a double and range-checked before it becomes an int or a float:
    // a line may hold 1e300 or an integer too large for any int.
    double numberOf (const juce::var& obj, const char* key) { return readOutsideDouble (obj[key]); }

    Grid readGrid (const juce::var& obj, const juce::DynamicObject& fields)
    {
        Grid g;
        g.bpm = numberOf (obj, "bpm");
        g.downbeat = numberOf (obj, "downbeat");
        g.beatsPerBar = juce::jmax (1, saturatedInt (numberOf (obj, "beats_per_bar")));
        // A missing property converts to false, so its presence is tested apart from its value; an
        // explicit false stays false.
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
        // Cast before dividing, since integer division would turn 30 of 120 into 0 instead of
        // 0.25. The limit above rules out a zero divisor.
        return (float) done / (float) total;
    }
} // namespace

Message readLine (const std::string& bytes)
{
    Message m;
    // Anything the engine's libraries might leak is not ours to decode; JSON is UTF-8 only.
    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return m;

    auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size()).trim();
    if (text.isEmpty())
        return m;

    auto obj = vd::parseOutsideJson (text);
    // Points into obj, so it is valid only while obj lives. It is null for valid JSON that is not
    // an object, such as an array or a number.
    auto* fields = obj.getDynamicObject();
    if (! obj.isObject() || fields == nullptr)
        return m;

    auto type = obj["type"].toString();
    if (type == "note")
    {
        // The type is set only once the pitch has been read; otherwise the line stays ignored and
        // no default note goes out.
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
    // Tempo-only wins: any instruments given are then left out. Otherwise "piano" and "bass"
    // become the single argument "piano,bass".
    if (tempoOnly)
        args.add ("--tempo");
    else if (! instruments.isEmpty())
        args.addArray ({"--instruments", instruments.joinIntoString (",")});
    // With false, arguments of only white space are kept.
    args.removeEmptyStrings (false);
    return args;
}
} // namespace vd::protocol
