/*
 * Both accessors hold the mutex, so a reader gets a whole text.
 */
#include "dsp/model/sharedtext.h"

#include <QMutexLocker>

QString SharedText::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_text;
}

void SharedText::set(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_text = text;
}
