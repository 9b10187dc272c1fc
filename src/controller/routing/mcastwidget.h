#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

// The detail view of one multicast stream. Placeholder until the stream pages land: it shows only the
// group address it was given.
class McastWidget : public QWidget
{
    Q_OBJECT

public:
    explicit McastWidget(QWidget *parent = nullptr);

    // Online: the announced stream with this group address (host order).
    void setMcast(uint32_t dstIp);
    // Offline: the project's multicast stream with this address text.
    void setOfflineMcast(const QString &dstIp);

signals:
    void McastInfo(QString info);

private:
    QLabel *m_address = nullptr;
};
