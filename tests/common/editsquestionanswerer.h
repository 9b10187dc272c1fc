#pragma once

#include "shell/rebootdialog.h"

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>

// Answers the unsaved-edits question (the program's Yes/No) with the next queued answer once it
// has seen that Enter and Space on the focus it opens with leave it open: no answer is the
// default and none holds the focus. A question that did not is counted in decidedByKeys.
class EditsQuestionAnswerer : public QObject
{
public:
    EditsQuestionAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<RebootDialog *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || answers.isEmpty())
                return;
            auto *yes = box->findChild<QPushButton *>(QStringLiteral("ok_bt"));
            auto *no = box->findChild<QPushButton *>(QStringLiteral("cancel_bt"));
            if (!m_keysPressed) {
                m_keysPressed = true;
                QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
                    QTest::keyClick(focus, key);
                if (!box->isVisible())
                    ++decidedByKeys;
                return; // a box the keys closed would not be here at the next look
            }
            texts << box->label()->text();
            buttons << yes->text() + QLatin1Char('/') + no->text();
            const bool answer = answers.takeFirst();
            m_keysPressed = false;
            QTest::mouseClick(answer ? yes : no, Qt::LeftButton);
        });
        m_timer.start(20);
    }

    QList<bool> answers;
    QStringList texts;
    QStringList buttons; // "Yes/No" as each question showed them
    int decidedByKeys = 0;

private:
    bool m_keysPressed = false;
    QTimer m_timer;
};
