#pragma once

#include "settings/TypeKeys.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace bw {

class SwitchRow;
class UserDefaults;

// Edits one set of type settings (the editor's or the printer's): typeface, size, line height,
// paragraph spacing, line length and book formatting. Slider values are stored on the slider's
// step grid, so that moving a slider away and back gives the default exactly again.
class TypeSettingsSection : public QWidget {
    Q_OBJECT
public:
    struct Slider {
        QString title;
        QString TypeKeys::* key;
        double minimum;
        double maximum;
        double step;
        // Decimals of the step: values are stored rounded to them.
        int decimals;
        std::function<QString(double)> readout;
    };

    // The four sliders in the order shown.
    static const std::array<Slider, 4>& sliders();

    TypeSettingsSection(const TypeKeys& keys, UserDefaults& defaults, QWidget* parent = nullptr);

    // Whether all six settings hold their defaults (numbers compared on the step grid).
    bool isDefault() const;
    void reset();

    QComboBox* typeface() const { return m_typeface; }
    QLabel* sample() const { return m_sample; }
    QSlider* slider(int index) const { return m_sliders[index]; }
    QLabel* readout(int index) const { return m_readouts[index]; }
    SwitchRow* bookFormatting() const { return m_book; }
    QPushButton* resetButton() const { return m_reset; }

private:
    double storedNumber(const Slider& slider) const;
    double defaultNumber(const Slider& slider) const;
    bool storedBook() const;
    void addSlider(int index, QFormLayout* form);
    void setBookFormatting(bool on);

    const TypeKeys& m_keys;
    UserDefaults& m_defaults;
    QComboBox* m_typeface;
    QLabel* m_sample;
    std::array<QSlider*, 4> m_sliders{};
    std::array<QLabel*, 4> m_readouts{};
    SwitchRow* m_book;
    QPushButton* m_reset;
};

} // namespace bw
