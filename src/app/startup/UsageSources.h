#pragma once

#include "analytics/UsageSettings.h"

namespace bw {

class HelperRegistration;
class Updater;
class UserDefaults;

// What the usage snapshot reads from outside the settings store: the offline helper's last known
// status, the updater's switch, and the writer's theme and type choices.
namespace UsageSources {

UsageSettings::Sources installed();
UsageSettings::Sources over(const UserDefaults& defaults, const HelperRegistration& registration, const Updater& updater);

} // namespace UsageSources
} // namespace bw
