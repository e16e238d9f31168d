#pragma once

#include "analytics/UsageFeature.h"

#include <QStringList>

#include <functional>

namespace bw {

class UserDefaults;

// The master switch of the four writing-assistance settings: switched off, it remembers which
// were on; switched on, it restores those, or all four when none are remembered.
namespace WritingHelp {

// "writingToolsEnabled", "spellingEnabled", "grammarEnabled", "autocompleteEnabled", in this order.
const QStringList& keys();
// One of the four.
bool isAssistanceKey(const QString& key);

// True when any of the four settings is on.
bool isOn(const UserDefaults& defaults);

// Counts writingHelpToggle first when counting (the menu item does, the window's toolbar item
// counts on its own); by default through the shared usage record.
void toggle(UserDefaults& defaults, bool counting, const std::function<void(UsageFeature)>& count = {});

} // namespace WritingHelp
} // namespace bw
