/*
 * Passes single lines of text to readLine and checks the message that comes back: first its type,
 * then the text, fraction, grid or note fields that go with that type. A line that is refused is
 * expected to come back as an ordinary message of type ignored. Two further tests cover
 * commandLine, which builds the argument list for running the script, and batchDue, which compares
 * two millisecond readings. The tests share no state, and most are tables of input and expected
 * result, so a new rule usually needs just a new row.
 */
#include <gtest/gtest.h>

#include "core/engine/EngineProtocol.h"

#include <cmath>
#include <string>

using vd::protocol::MessageType;
using vd::protocol::readLine;

TEST (EngineProtocol, LinesThatAreNotKnownObjectsAreIgnored)
{
    // The rows fail at different stages: nothing to parse, text that is no JSON, JSON whose
    // outermost value is no object, and objects whose type is missing or not handled. The "ready"
    // line is well formed and is still ignored, so a type has to be known as well as present.
    const char* lines[] = {
        "",
        "   \t ",
        "\r",
        "not json",
        "[1, 2, 3]",
        "42",
        "\"status\"",
        "{\"type\": \"ready\", \"version\": \"0.4.0\"}",
        "{\"type\": \"bogus\"}",
        "{\"msg\": \"no type\"}",
        "{\"type\": \"status\", \"msg\": ",              // cut short
        "{\"type\": \"status\", \"msg\": \"\xff\xfe\"}", // not UTF-8
    };
    // The line is streamed into the failure text because the loop has one EXPECT for all rows;
    // without it a failure would not tell which row broke.
    for (auto* line : lines)
        EXPECT_EQ (readLine (line).type, MessageType::ignored) << line;
}

TEST (EngineProtocol, LinesTheFrameworksParserMustNotSeeAreIgnored)
{
    // The parser recurses once per level: 100,000 levels overflowed the runner thread's stack.
    const std::string deep = R"({"type": "status", "msg": "DEEP", "x": )" + std::string (100000, '[')
                             + std::string (100000, ']') + "}";
    // The line is well-formed JSON with a known type and a msg, so its depth is the reason for
    // refusing it. A stack overflow would end the whole test run, not just this test.
    EXPECT_EQ (readLine (deep).type, MessageType::ignored);
    // The object is one level and the 31 arrays inside it make 32, a depth that must still be
    // read. This keeps the depth limit from being set too tight.
    const std::string nested32 = R"({"type": "status", "msg": "OK", "x": )" + std::string (31, '[')
                                 + std::string (31, ']') + "}";
    EXPECT_EQ (readLine (nested32).type, MessageType::status);
    // An exponent beyond the parser's int.
    EXPECT_EQ (readLine (R"({"type": "progress", "done": 1e99999999999, "total": 2})").type, MessageType::ignored);
    // Longer than any line the script writes.
    const std::string longLine = R"({"type": "status", "msg": ")" + std::string (1024 * 1024, 'x') + "\"}";
    // The text alone is 1,048,576 characters, so the whole line is slightly over 1 MiB. Apart from
    // its length it is a valid status line.
    EXPECT_EQ (readLine (longLine).type, MessageType::ignored);
}

TEST (EngineProtocol, WhiteSpaceAroundAnObjectIsTrimmed)
{
    // A "\r" at the end is what a "\r\n" line ending leaves when the output is split at "\n". The
    // four rows must give the same type and text.
    const char* lines[] = {
        "{\"type\": \"status\", \"msg\": \"TRANSCRIBING\"}",
        "  {\"type\": \"status\", \"msg\": \"TRANSCRIBING\"}  ",
        "{\"type\": \"status\", \"msg\": \"TRANSCRIBING\"}\r",
        "\t {\"type\": \"status\", \"msg\": \"TRANSCRIBING\"} \r",
    };
    for (auto* line : lines)
    {
        auto m = readLine (line);
        EXPECT_EQ (m.type, MessageType::status) << line;
        EXPECT_EQ (m.text, "TRANSCRIBING") << line;
    }
}

TEST (EngineProtocol, TextMessages)
{
    struct Case
    {
        const char* line;
        MessageType type;
        const char* text;
    };
    // A missing msg reads the same as an empty one and does not make the line invalid, so an error
    // without a text is still reported as an error. A done message has empty text whether or not
    // it carries other fields.
    const Case cases[] = {
        {R"({"type": "status", "msg": "LOADING MEDIUM MODEL"})", MessageType::status, "LOADING MEDIUM MODEL"},
        {R"({"type": "status"})", MessageType::status, ""},
        {R"({"type": "error", "msg": "CANNOT READ AUDIO"})", MessageType::error, "CANNOT READ AUDIO"},
        {R"({"type": "error", "msg": ""})", MessageType::error, ""},
        {R"({"type": "error"})", MessageType::error, ""},
        {R"({"type": "done", "notes": 12})", MessageType::done, ""},
        {R"({"type": "done"})", MessageType::done, ""},
    };
    for (auto& c : cases)
    {
        auto m = readLine (c.line);
        EXPECT_EQ (m.type, c.type) << c.line;
        EXPECT_EQ (m.text, juce::String (c.text)) << c.line;
    }

    // json.dumps writes other characters as \u escapes.
    auto m = readLine (R"({"type": "status", "msg": "CAF\u00c9"})");
    // In the raw string above, the backslash reaches the JSON reader, which turns the escape into
    // the single character U+00C9. The expected text spells that character as its UTF-8 bytes C3
    // 89, and CharPointer_UTF8 is needed because juce::String takes a plain char pointer as ASCII.
    EXPECT_EQ (m.text, juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89")));
}

TEST (EngineProtocol, ProgressIsDoneOverTotalWithTotalAtLeastOne)
{
    struct Case
    {
        const char* line;
        float fraction;
    };
    // Both numbers are cut to integers before the division, and the total is then raised to at
    // least 1. So 1.9 of 4.9 becomes 1 / 4 = 0.25, where rounding would give 2 / 5 = 0.4. A
    // missing done counts as 0 and a missing total as 1. The result may exceed 1, as 5 / 4 = 1.25
    // does, so code that draws it has to expect that.
    const Case cases[] = {
        {R"({"type": "progress", "done": 0, "total": 8})", 0.0f},
        {R"({"type": "progress", "done": 3, "total": 4})", 0.75f},
        {R"({"type": "progress", "done": 3, "total": 0})", 3.0f}, // total 0 counts as 1, not clamped
        {R"({"type": "progress", "done": 2, "total": -5})", 2.0f},
        {R"({"type": "progress", "done": 1})", 1.0f},
        {R"({"type": "progress", "total": 4})", 0.0f},
        {R"({"type": "progress", "done": 5, "total": 4})", 1.25f},
        {R"({"type": "progress", "done": 1.9, "total": 4.9})", 0.25f}, // integers truncated
    };
    for (auto& c : cases)
    {
        auto m = readLine (c.line);
        EXPECT_EQ (m.type, MessageType::progress) << c.line;
        EXPECT_FLOAT_EQ (m.fraction, c.fraction) << c.line;
    }
}

TEST (EngineProtocol, GridFieldRules)
{
    struct Case
    {
        const char* line;
        double bpm, downbeat;
        int beatsPerBar;
        bool found, steady;
    };
    // The defaults differ by field: a grid without "found" counts as found, while one without
    // "steady" counts as not steady. Beats per bar are cut to an integer and raised to at least 1,
    // so 7.8 gives 7, and 0, -3 or a missing value give 1. That keeps the value usable as a
    // divisor.
    const Case cases[] = {
        {R"({"type": "grid", "found": true, "bpm": 97.5, "downbeat": 0.42, "beats_per_bar": 3, "steady": true})", 97.5,
         0.42, 3, true, true},
        {R"({"type": "grid", "found": false, "bpm": 0.0, "downbeat": 0.0, "beats_per_bar": 4, "steady": false})", 0.0,
         0.0, 4, false, false},
        {R"({"type": "grid", "bpm": 120, "beats_per_bar": 0})", 120.0, 0.0, 1, true, false},
        {R"({"type": "grid", "bpm": 120, "beats_per_bar": -3, "steady": true})", 120.0, 0.0, 1, true, true},
        {R"({"type": "grid"})", 0.0, 0.0, 1, true, false},
        {R"({"type": "grid", "beats_per_bar": 7.8})", 0.0, 0.0, 7, true, false},
    };
    for (auto& c : cases)
    {
        auto m = readLine (c.line);
        // ASSERT ends the test here on a wrong type, since the grid fields compared below mean
        // something only for a grid message.
        ASSERT_EQ (m.type, MessageType::grid) << c.line;
        EXPECT_DOUBLE_EQ (m.grid.bpm, c.bpm) << c.line;
        EXPECT_DOUBLE_EQ (m.grid.downbeat, c.downbeat) << c.line;
        EXPECT_EQ (m.grid.beatsPerBar, c.beatsPerBar) << c.line;
        EXPECT_EQ (m.grid.found, c.found) << c.line;
        EXPECT_EQ (m.grid.steady, c.steady) << c.line;
    }
}

TEST (EngineProtocol, NoteFieldsMissingReadAsZero)
{
    struct Case
    {
        const char* line;
        int pitch;
        double start, end;
        const char* inst;
        float loud;
    };
    // A note needs no field besides its type: missing numbers read as 0 and a missing instrument
    // as empty text. A pitch with a fraction is cut, not rounded, so 61.9 gives 61. Times written
    // as integers, such as 2 and 3, are read as doubles.
    const Case cases[] = {
        {R"({"type": "note", "pitch": 64, "start": 1.25, "end": 1.75, "inst": "acoustic_piano", "loud": 0.812})", 64,
         1.25, 1.75, "acoustic_piano", 0.812f},
        {R"({"type": "note", "start": 0.5, "end": 1.0, "inst": "drums", "loud": 1.0})", 0, 0.5, 1.0, "drums", 1.0f},
        {R"({"type": "note", "pitch": 40, "start": 2, "end": 3, "inst": "bass"})", 40, 2.0, 3.0, "bass", 0.0f},
        {R"({"type": "note"})", 0, 0.0, 0.0, "", 0.0f},
        {R"({"type": "note", "pitch": 61.9})", 61, 0.0, 0.0, "", 0.0f},
    };
    for (auto& c : cases)
    {
        auto m = readLine (c.line);
        ASSERT_EQ (m.type, MessageType::note) << c.line;
        EXPECT_EQ (m.note.pitch, c.pitch) << c.line;
        EXPECT_DOUBLE_EQ (m.note.start, c.start) << c.line;
        EXPECT_DOUBLE_EQ (m.note.end, c.end) << c.line;
        EXPECT_EQ (m.note.inst, c.inst) << c.line;
        EXPECT_FLOAT_EQ (m.note.loud, c.loud) << c.line;
    }
}

TEST (EngineProtocol, CommandLine)
{
    // The space in the audio path is deliberate: the path must stay one element of the list, with
    // no quotes or escapes added.
    const juce::File py ("/opt/v/venv/bin/python"), script ("/opt/v/vd_engine.py"), audio ("/tmp/a b.wav");
    struct Case
    {
        const char* what;
        juce::String model;
        bool tempoOnly;
        juce::StringArray instruments;
        juce::StringArray expected;
    };
    // The order is part of what is checked: interpreter, its own -u option, script, then the
    // script's options. Python's -u turns off output buffering, so lines arrive when they are
    // printed; it has to stand before the script path, or the script would receive it instead.
    // Several instruments become one argument joined by commas, not one argument each.
    const Case cases[] = {
        {"transcription",
         "medium",
         false,
         {},
         {"/opt/v/venv/bin/python", "-u", "/opt/v/vd_engine.py", "--audio", "/tmp/a b.wav", "--model", "medium"}},
        {"large",
         "large",
         false,
         {},
         {"/opt/v/venv/bin/python", "-u", "/opt/v/vd_engine.py", "--audio", "/tmp/a b.wav", "--model", "large"}},
        {"tempo only: the empty model is left out",
         "",
         true,
         {},
         {"/opt/v/venv/bin/python", "-u", "/opt/v/vd_engine.py", "--audio", "/tmp/a b.wav", "--model", "--tempo"}},
        {"instruments",
         "medium",
         false,
         {"acoustic_piano", "drums"},
         {"/opt/v/venv/bin/python", "-u", "/opt/v/vd_engine.py", "--audio", "/tmp/a b.wav", "--model", "medium",
          "--instruments", "acoustic_piano,drums"}},
        {"tempo only ignores instruments",
         "",
         true,
         {"drums"},
         {"/opt/v/venv/bin/python", "-u", "/opt/v/vd_engine.py", "--audio", "/tmp/a b.wav", "--model", "--tempo"}},
    };
    // The comparison covers the whole list, so an extra, missing or reordered argument fails the
    // row.
    for (auto& c : cases)
        EXPECT_EQ (vd::protocol::commandLine (py, script, audio, c.model, c.tempoOnly, c.instruments), c.expected)
            << c.what;
}

TEST (EngineProtocol, BatchIsDueAfterMoreThan120Ms)
{
    using vd::protocol::batchDue;
    // The newer reading comes first. The limit itself is not yet due: 1120 - 1000 = 120 gives
    // false, and 121 is the first difference that gives true.
    EXPECT_FALSE (batchDue (1000, 1000));
    EXPECT_FALSE (batchDue (1120, 1000));
    EXPECT_TRUE (batchDue (1121, 1000));
    // The counter wrapped between the two readings.
    EXPECT_FALSE (batchDue (50, 0xffffffffu - 50));
    // Unsigned subtraction gives the true distance across the wrap. The earlier reading lies 51
    // steps before zero, so 100 is 151 ms later and due, while 50 in the check above is 101 ms
    // later and not due. A plain "now > last + 120" would go wrong near the wrap.
    EXPECT_TRUE (batchDue (100, 0xffffffffu - 50));
}

TEST (EngineProtocol, NumbersOutsideTheIntRangeAreCheckedBeforeConverting)
{
    // Each reached the framework's double-to-int conversion unchecked (undefined behaviour).
    struct Case
    {
        const char* line;
        MessageType type;
        float fraction;
        // A row uses the fraction or the beats depending on its type; the other value is a filler
        // 0 that the loop does not compare.
        int beatsPerBar;
    };
    // Values that are too large are clamped to the int range and the message is kept: 1e300 over
    // 1e300 becomes 2147483647 / 2147483647 = 1, and a total of -1e300 ends up as 1. A written-out
    // integer part too long for 64 bits makes the whole line ignored instead. The last rows guard
    // that digit check against false alarms: it must skip digits in strings and names, and an
    // escaped quote must not end a string early.
    const Case cases[] = {
        { R"({"type": "progress", "done": 1e300, "total": 1e300})", MessageType::progress, 1.0f, 0 },
        { R"({"type": "progress", "done": 3, "total": 1e300})", MessageType::progress, 3.0f / 2147483647.0f, 0 },
        { R"({"type": "progress", "done": 1, "total": -1e300})", MessageType::progress, 1.0f, 0 },
        { R"({"type": "progress", "done": 1e400, "total": 2})", MessageType::progress, 2147483647.0f / 2.0f, 0 },
        { R"({"type": "progress", "done": -1e300, "total": 1})", MessageType::progress, -2147483648.0f, 0 },
        { R"({"type": "progress", "done": 5, "total": 99999999999})", MessageType::progress, 5.0f / 2147483647.0f, 0 },
        { R"({"type": "grid", "bpm": 120, "beats_per_bar": 1e300})", MessageType::grid, 0.0f, 2147483647 },
        { R"({"type": "grid", "bpm": 120, "beats_per_bar": -1e300})", MessageType::grid, 0.0f, 1 },
        { R"({"type": "grid", "bpm": 120, "beats_per_bar": 99999999999})", MessageType::grid, 0.0f, 2147483647 },
        // An integer of more digits than 64 bits hold overflows inside the framework's JSON reader.
        { R"({"type": "progress", "done": 1, "total": 100000000000000000000})", MessageType::ignored, 0.0f, 0 },
        { R"({"type": "progress", "done": -1000000000000000000000.5, "total": 2})", MessageType::ignored, 0.0f, 0 },
        { R"({"type": "progress", "done": 123456789012345678, "total": 1e18})", MessageType::progress,
          2147483647.0f / 2147483647.0f, 0 },
        // Long digit runs that are no integer part: fractions, exponents, names and texts.
        { R"({"type": "progress", "done": 0.000123456789012345678901, "total": 1e+02})",
          MessageType::progress, 0.0f, 0 },
        { R"({"type": "status", "msg": "12345678901234567890123"})", MessageType::status, 0.0f, 0 },
        { R"({"type": "status", "msg": "a \" 12345678901234567890123", "x1234567890123456789012": 1})",
          MessageType::status, 0.0f, 0 },
    };
    for (auto& c : cases)
    {
        auto m = readLine (c.line);
        ASSERT_EQ (m.type, c.type) << c.line;
        if (c.type == MessageType::progress)
        {
            EXPECT_FLOAT_EQ (m.fraction, c.fraction) << c.line;
        }
        if (c.type == MessageType::grid)
        {
            EXPECT_EQ (m.grid.beatsPerBar, c.beatsPerBar) << c.line;
        }
    }
}

TEST (EngineProtocol, NoteWithAPitchNoIntHoldsIsDropped)
{
    // Unlike progress and grid numbers, a pitch is not clamped, because that would turn a bad
    // value into a note nobody sent. The boundary row is 2147483648, one more than the largest
    // int.
    const char* dropped[] = {
        R"({"type": "note", "pitch": 1e300, "start": 0.5, "end": 1.0, "inst": "drums", "loud": 0.5})",
        R"({"type": "note", "pitch": -1e300, "start": 0.5, "end": 1.0, "inst": "drums", "loud": 0.5})",
        R"({"type": "note", "pitch": 1e400, "start": 0.5, "end": 1.0, "inst": "drums", "loud": 0.5})",
        R"({"type": "note", "pitch": 99999999999, "start": 0.5, "end": 1.0, "inst": "drums", "loud": 0.5})",
        R"({"type": "note", "pitch": 2147483648, "start": 0.5, "end": 1.0, "inst": "drums", "loud": 0.5})",
        // A number in a string is read as the framework reads it, whose reader an exponent no int
        // holds overflowed.
        R"({"type": "note", "pitch": "1e99999999999", "start": 0.5, "end": 1.0, "inst": "drums", "loud": 0.5})",
    };
    for (auto* line : dropped)
        EXPECT_EQ (readLine (line).type, MessageType::ignored) << line;

    struct Case
    {
        const char* line;
        int pitch;
        float loud;
    };
    // The range applies to the pitch after its fraction is cut, so 2147483647.9 still fits. The
    // smallest int is spelled -2147483647 - 1 because 2147483648, before the minus applies, is no
    // int. Loudness is clamped to 0 to 1 instead of dropping the note: the string "1e99999999999"
    // gives loudness 1 here, while as a pitch it is refused above.
    const Case kept[] = {
        { R"({"type": "note", "pitch": 2147483647, "loud": 0.5})", 2147483647, 0.5f },
        { R"({"type": "note", "pitch": -2147483648, "loud": 0.5})", -2147483647 - 1, 0.5f },
        { R"({"type": "note", "pitch": 2147483647.9, "loud": 0.5})", 2147483647, 0.5f },
        // Loudness is 0 to 1; beyond the float range it would be another undefined conversion.
        { R"({"type": "note", "pitch": 60, "loud": 1e300})", 60, 1.0f },
        { R"({"type": "note", "pitch": 60, "loud": 1e400})", 60, 1.0f },
        { R"({"type": "note", "pitch": 60, "loud": -1e300})", 60, 0.0f },
        { R"({"type": "note", "pitch": 60, "loud": 1.5})", 60, 1.0f },
        { R"({"type": "note", "pitch": "61", "loud": "-1e99999999999"})", 61, 0.0f },
        { R"({"type": "note", "pitch": 62, "loud": "1e99999999999"})", 62, 1.0f },
    };
    for (auto& c : kept)
    {
        auto m = readLine (c.line);
        ASSERT_EQ (m.type, MessageType::note) << c.line;
        EXPECT_EQ (m.note.pitch, c.pitch) << c.line;
        EXPECT_FLOAT_EQ (m.note.loud, c.loud) << c.line;
    }

    // Times are kept as read (the document bounds them by the sample), infinite ones included.
    auto far = readLine (R"({"type": "note", "pitch": 60, "start": 0.5, "end": 3000000.0, "inst": "bass", "loud": 0.5})");
    ASSERT_EQ (far.type, MessageType::note);
    EXPECT_DOUBLE_EQ (far.note.end, 3000000.0);
    auto infinite = readLine (R"({"type": "note", "pitch": 60, "start": 1e400, "end": -1e400})");
    ASSERT_EQ (infinite.type, MessageType::note);
    // 1e400 is beyond the double range and reads as infinity, so code that uses a note's times
    // must be ready for values that are not finite.
    EXPECT_TRUE (std::isinf (infinite.note.start));
}
