#pragma once

// A mode of the test runner that plays another process sharing the settings file:
//   vardello_tests --settings-writer FILE READY GO PREFIX ROUNDS
// opens FILE, creates the file READY, waits until the file GO exists, then ROUNDS times sets
// PREFIX<i> to i and saves. Exits with 0 when every save succeeded.
namespace vdtest
{
constexpr const char* settingsWriterFlag = "--settings-writer";

int settingsWriterMain (int argc, char** argv);
} // namespace vdtest
