#pragma once

#include <QWidget>

#include <array>

namespace bw {

class SwitchRow;
class UserDefaults;

// The four writing-assistance switches. The writing tools and grammar checking have no engine
// here, but the editor, writing help and sprints read and keep their keys all the same.
class WritingAssistanceSection : public QWidget {
    Q_OBJECT
public:
    explicit WritingAssistanceSection(UserDefaults& defaults, QWidget* parent = nullptr);

    SwitchRow* row(int index) const { return m_rows[index]; }

private:
    std::array<SwitchRow*, 4> m_rows{};
};

} // namespace bw
