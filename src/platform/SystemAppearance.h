#pragma once

#include <QColor>
#include <QObject>

#include <chrono>
#include <optional>

namespace bw {

// The desktop's light or dark preference and the colours that follow it.
namespace SystemAppearance {

// How long the portal gets to answer a read: a desktop without it answers at once, and one that
// hangs must not stall a window.
inline constexpr std::chrono::milliseconds portalReadTimeout{250};

// Whether the desktop prefers a dark appearance: the freedesktop appearance portal's answer when
// it gives one in time, else whether the application palette's window colour is dark.
bool isDark(std::chrono::milliseconds portalTimeout = portalReadTimeout);

enum class SystemColor { red, orange, yellow, green, blue, purple, teal, gray };

// The appearance as the application's views follow it: read once when first asked, then kept up to
// date from the portal's change signal and the application's palette and theme changes, so that
// nothing blocks on the portal while painting or laying out.
class Watcher : public QObject {
    Q_OBJECT

public:
    // Made on first use, which must come after the application object.
    static Watcher& shared();
    // Starts reading the portal's preference on a thread of its own, for the watcher made next to
    // take instead of waiting on the session bus itself. After the application object.
    static void readAhead();

    bool isDark() const { return m_isDark; }

signals:
    // Only on real changes.
    void isDarkChanged(bool dark);

private:
    Watcher();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void portalPreferenceChanged(std::optional<bool> prefersDark);
    void reread();

    std::optional<bool> m_portalPrefersDark;
    bool m_isDark = false;
};

// The platform's named colours, in their light or dark variant.
QColor color(SystemColor name, bool dark);

} // namespace SystemAppearance
} // namespace bw
