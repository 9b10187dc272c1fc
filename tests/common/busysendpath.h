#pragma once

// The send path with its backlog full: every change of the user's made for a device is given up
// at once and reported as the receive thread reports one (each device told once until the box
// that named it is closed), and the notice the main window keeps shows it. Reads and the
// program's own requests leave. Install after the DispatchFixture, whose hook it replaces.

#include "core/coreevents.h"
#include "core/destinationpacing.h"
#include "core/devicesend.h"
#include "core/mythread.h"
#include "core/sendnotices.h"
#include "core/unicastsender.h"
#include "pvo_lib/libhooks.h"
#include "shell/informationdialog.h"
#include "shell/notsentnotice.h"

#include <QApplication>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>

class BusySendPath
{
public:
    BusySendPath()
        : m_state(std::make_shared<State>())
    {
        m_notice.listen(coreEvents());
        std::shared_ptr<State> state = m_state;
        setSendUdpHook([state](const char *data, int length, uint32_t ip, uint16_t port) {
            const DeviceSend::Sending *s = DeviceSend::sending();
            if (DestinationPacing::isRead(data, length) || OwnSends::active() || !s || s->target.isEmpty())
                return length;
            UnicastSender::NotSent n;
            n.datagram.data = QByteArray(data, length);
            n.datagram.ip = ip;
            n.datagram.port = port;
            n.datagram.target = s->target;
            n.datagram.page = s->page;
            n.why = UnicastSender::kBacklogFull;
            {
                QMutexLocker locker(&state->mutex);
                n.tell = state->notices.notSent(ip, false, false);
                state->refused << QString::fromUtf8(n.datagram.data);
            }
            MyThread::tellNotSent(n);
            return -1;
        });
    }
    ~BusySendPath()
    {
        // The fixture's own hook goes back with it; what is left here is only the boxes.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<InformationDialog *>(w))
                delete w;
        }
    }

    // As the receive thread hears the busy box closed: a new loss is news again.
    void boxClosed()
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->notices.toldClosed();
    }

    QStringList refused() const
    {
        QMutexLocker locker(&m_state->mutex);
        return m_state->refused;
    }

    // The texts of the boxes shown now.
    static QStringList boxTexts()
    {
        QStringList texts;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<InformationDialog *>(w);
            if (box && box->isVisible())
                texts << box->label()->text();
        }
        return texts;
    }

private:
    struct State
    {
        QMutex mutex;
        SendNotices notices;
        QStringList refused;
    };
    std::shared_ptr<State> m_state;
    NotSentNotice m_notice;
};
