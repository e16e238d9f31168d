#pragma once

#include <QCheckBox>
#include <QWidget>


namespace bw {

// A settings switch with an optional caption under it; the form shows the title as its label.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    explicit SwitchRow(const QString& title, const QString& caption = {}, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    QCheckBox* toggle() const { return m_switch; }

private:
    QString m_title;
    QCheckBox* m_switch;
};

} // namespace bw
