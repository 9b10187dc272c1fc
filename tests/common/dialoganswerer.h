#pragma once

#include "shell/informationdialog.h"
#include "shell/rebootdialog.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers the program's own modal boxes as a user would: each question (RebootDialog) is recorded
// and answered with the next queued answer (OK when none is queued); each message
// (InformationDialog) is recorded and closed with OK.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start(20);
    }

    QStringList questions;
    QStringList messages;
    QList<bool> answers;

    void clear()
    {
        questions.clear();
        messages.clear();
        answers.clear();
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (auto *question = qobject_cast<RebootDialog *>(w)) {
            questions.append(question->label()->text());
            const bool ok = answers.isEmpty() ? true : answers.takeFirst();
            if (auto *b = question->findChild<QPushButton *>(ok ? QStringLiteral("ok_bt")
                                                                : QStringLiteral("cancel_bt")))
                b->click();
        } else if (auto *message = qobject_cast<InformationDialog *>(w)) {
            messages.append(message->label()->text());
            if (auto *b = message->findChild<QPushButton *>(QStringLiteral("ok_bt")))
                b->click();
        }
    }

    QTimer m_timer;
};
