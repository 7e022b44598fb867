#include "core/EngineProtocol.h"

namespace vd::protocol
{
namespace
{
    Grid readGrid (const juce::var& obj, const juce::DynamicObject& fields)
    {
        Grid g;
        g.bpm = (double) obj["bpm"];
        g.downbeat = (double) obj["downbeat"];
        g.beatsPerBar = juce::jmax (1, (int) obj["beats_per_bar"]);
        g.found = fields.hasProperty ("found") ? (bool) obj["found"] : true;
        g.steady = (bool) obj["steady"];
        return g;
    }

    Note readNote (const juce::var& obj)
    {
        Note n;
        n.pitch = (int) obj["pitch"];
        n.start = (double) obj["start"];
        n.end = (double) obj["end"];
        n.inst = obj["inst"].toString().toStdString();
        n.loud = (float) obj["loud"];
        return n;
    }

    float readProgress (const juce::var& obj)
    {
        auto done = (int) obj["done"];
        auto total = (int) obj["total"];
        if (total < 1)
            total = 1;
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

    auto obj = juce::JSON::parse (text);
    auto* fields = obj.getDynamicObject();
    if (! obj.isObject() || fields == nullptr)
        return m;

    auto type = obj["type"].toString();
    if (type == "note")
    {
        m.type = MessageType::note;
        m.note = readNote (obj);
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
