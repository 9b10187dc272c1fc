#pragma once

#include "dsp/diagram/customeditsquestion.h"
#include "offline/offlinetips.h"
#include "shell/informationdialog.h"
#include "shell/rebootdialog.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the program's own modal boxes as a user would: each question (RebootDialog) is recorded
// and answered with the next queued answer (OK when none is queued); each message
// (InformationDialog) is recorded and closed with OK; each leave-offline prompt (OfflineTips) is
// recorded in tips and answered with the next queued tipsAnswers entry (close when none is queued).
// The unsaved-edits question is left to EditsQuestionAnswerer.
// While hold is set and returns true, every box stays open, as with a user who takes their time.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start(20);
    }

    enum TipsAnswer { Save, DontSave, Close };

    QStringList questions;
    QStringList messages;
    QList<bool> answers;
    QStringList tips;
    QList<TipsAnswer> tipsAnswers;
    std::function<bool()> hold;

    void clear()
    {
        questions.clear();
        messages.clear();
        answers.clear();
        tips.clear();
        tipsAnswers.clear();
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || (hold && hold()))
            return;
        if (auto *question = qobject_cast<RebootDialog *>(w)) {
            using namespace CustomEditsQuestion;
            const QString text = question->label()->text();
            for (Closing what : {Closing::Window, Closing::Program, Closing::OfflineMode})
                if (text == questionText(what))
                    return;
            questions.append(question->label()->text());
            const bool ok = answers.isEmpty() ? true : answers.takeFirst();
            if (auto *b = question->findChild<QPushButton *>(ok ? QStringLiteral("ok_bt")
                                                                : QStringLiteral("cancel_bt")))
                b->click();
        } else if (auto *prompt = qobject_cast<OfflineTips *>(w)) {
            tips.append(prompt->label()->text());
            const TipsAnswer answer = tipsAnswers.isEmpty() ? Close : tipsAnswers.takeFirst();
            const QString button = answer == Save       ? QStringLiteral("save_bt")
                                   : answer == DontSave ? QStringLiteral("unSave_bt")
                                                        : QStringLiteral("close_bt");
            if (auto *b = prompt->findChild<QPushButton *>(button))
                b->click();
        } else if (auto *message = qobject_cast<InformationDialog *>(w)) {
            messages.append(message->label()->text());
            if (auto *b = message->findChild<QPushButton *>(QStringLiteral("ok_bt")))
                b->click();
        }
    }

    QTimer m_timer;
};
