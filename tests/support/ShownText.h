#pragma once

#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace bw::test {

// The texts the labels of `widget` show, in no particular order, as a reader would select them:
// markup a label took for rich text is gone, and only what it drew stays.
inline QStringList shownTexts(QWidget& widget)
{
    QStringList texts;
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        label->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        texts.append(label->selectedText());
    }
    texts.sort();
    return texts;
}

} // namespace bw::test
