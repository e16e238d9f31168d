#include "sessions/ChimeAlarm.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace bw {

ChimeAlarm::ChimeAlarm() = default;

ChimeAlarm::~ChimeAlarm() = default;

void ChimeAlarm::ring()
{
    if (!m_loaded) {
        m_loaded = true;
        if (QFile::exists(resource)) {
            m_sound = std::make_unique<QSoundEffect>();
            m_sound->setSource(QUrl(QStringLiteral("qrc") + resource));
        }
    }
    if (!m_sound)
        return;
    m_sound->stop();
    // A sound still loading plays once it has loaded.
    m_sound->play();
}

} // namespace bw
