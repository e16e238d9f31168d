#pragma once

#include <QString>

namespace bw {

class UserDefaults;

namespace SprintText {

// The start question: the sprint's minutes followed by " minute writing sprint.".
QString start(const UserDefaults& defaults);

} // namespace SprintText
} // namespace bw
