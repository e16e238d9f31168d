#pragma once

#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;

namespace bw {

// "Markdown files:": whether Brellonwick opens Markdown files, asked of xdg-mime each time the row
// is shown, and the button that makes it so. A failing xdg-mime counts as "another app"; the
// failure is logged, not shown.
class FilesSettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1String desktopEntry{"com.osterlaine.brellonwick.desktop"};
    static constexpr QLatin1String markdownType{"text/markdown"};

    struct Settings {
        QString xdgMime = QStringLiteral("/usr/bin/xdg-mime");
        std::chrono::milliseconds timeout{5000};
    };

    explicit FilesSettingsSection(Settings settings, QWidget* parent = nullptr);

    bool isDefault() const { return m_isDefault; }
    // Asks xdg-mime again and shows what it says.
    void refresh();
    void makeDefault();

    QLabel* state() const { return m_state; }
    QPushButton* button() const { return m_button; }

signals:
    // After each answer of xdg-mime, whatever it was.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present(bool isDefault);

    Settings m_settings;
    // The tools' context: a widget deletes its children before it stops being a receiver, so a
    // tool killed then would report to a half-destroyed row; a plain member is gone first.
    QObject m_tools;
    bool m_isDefault = false;
    QLabel* m_state;
    QPushButton* m_button;
};

} // namespace bw
