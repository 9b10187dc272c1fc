#pragma once

#include <QApplication>
#include <QInputDialog>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers text input boxes as a user would: each box's preset text is recorded in presets, then
// the next queued text is typed and accepted; with nothing queued the box is cancelled. onBox, when
// set, runs while the box is open, before it is answered (what happens as the user types).
class InputAnswerer : public QObject
{
public:
    InputAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, &InputAnswerer::poll);
        m_timer.start(20);
    }

    QStringList texts;
    QStringList presets;
    std::function<void()> onBox;

private:
    void poll()
    {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        presets.append(box->textValue());
        if (onBox)
            onBox();
        if (texts.isEmpty()) {
            box->reject();
            return;
        }
        box->setTextValue(texts.takeFirst());
        box->accept();
    }

    QTimer m_timer;
};
