#pragma once

#include <QMutex>
#include <QString>

// A text that several threads may read and write at the same time.
class SharedText
{
public:
    SharedText() = default;
    SharedText(const SharedText &) = delete;
    SharedText &operator=(const SharedText &) = delete;

    QString get() const;
    void set(const QString &text);

private:
    mutable QMutex m_mutex;
    QString m_text;
};
