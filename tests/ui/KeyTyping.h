#pragma once

#include <QTest>
#include <QWidget>

namespace quorvan::test {

// Key by key, as the keyboard sends them (QTest::keyClicks knows only ASCII keys).
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
    }
}

} // namespace quorvan::test
