#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtTest>

// Answers the unsaved-edits question with the next queued answer once it has seen that Enter
// (no default button) leaves it open.
class EditsQuestionAnswerer : public QObject
{
public:
    EditsQuestionAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || answers.isEmpty())
                return;
            if (!m_enterPressed) {
                m_enterPressed = true;
                QTest::keyClick(box, Qt::Key_Return);
                return; // a box that Enter closed would not be here at the next look
            }
            texts << box->text();
            const bool yes = answers.takeFirst();
            m_enterPressed = false;
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == (yes ? QMessageBox::YesRole : QMessageBox::NoRole))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        m_timer.start(20);
    }

    QList<bool> answers;
    QStringList texts;

private:
    bool m_enterPressed = false;
    QTimer m_timer;
};
