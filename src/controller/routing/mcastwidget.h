#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QTextBrowser;

// The detail view of one multicast stream: online as the network announces it, offline as the
// project holds it. The shell's McastWin hosts it.
class McastWidget : public QWidget
{
    Q_OBJECT

public:
    explicit McastWidget(QWidget *parent = nullptr);

    // Online: the announced stream with this group address (host order).
    void setMcast(uint32_t dstIp);
    // Offline: the project's multicast stream with this address text.
    void setOfflineMcast(const QString &dstIp);

    QLabel *nameLabel() const { return m_name; }
    QLabel *ipLabel() const { return m_ip; }
    QLabel *idLabel() const { return m_id; }
    QLabel *devNameLabel() const { return m_devName; }
    QLabel *addressLabel() const { return m_address; }
    QLabel *channelLabel() const { return m_channels; }
    QTextBrowser *sdpView() const { return m_sdp; }

signals:
    void McastInfo(QString info);
    void close();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void retranslate();

    QLabel *m_heading = nullptr;
    QLabel *m_captions[6] = {};
    QLabel *m_name = nullptr;
    QLabel *m_ip = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_devName = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_channels = nullptr;
    QTextBrowser *m_sdp = nullptr;
};
