#pragma once

class QString;

namespace bw {

class UserDefaults;
class UsageData;

// The four writing-assistance switches as one: off together, and back on as they were.
namespace WritingHelp {

// One of the four switches.
bool isAssistanceKey(const QString& key);
// Any of the four switches is on.
bool isOn(const UserDefaults& defaults);
// Turns the switches that are on off and remembers them; with none on, turns the remembered ones
// (all four when none are remembered) back on. Counts the toggle only when `counting`.
void toggle(UserDefaults& defaults, UsageData& usage, bool counting);

} // namespace WritingHelp
} // namespace bw
