#pragma once

#include <QLineEdit>
#include <QString>
#include <QtTest>

// Types into a field as a user does: everything in it replaced, then the focus moved on.
inline void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}
