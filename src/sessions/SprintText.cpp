#include "sessions/SprintText.h"

#include "settings/SprintKeys.h"

namespace bw::SprintText {

QString start(const UserDefaults& defaults)
{
    // The same reading as the sprint's own, so the question names the length the sprint runs.
    return QString::number(SprintKeys::sprintMinutes(defaults)) + QStringLiteral(" minute writing sprint.");
}

} // namespace bw::SprintText
