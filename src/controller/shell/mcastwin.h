#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

class McastWidget;

// Top-level window around the detail view of one multicast stream. It reports its stream's address
// text when it closes, so the main window can forget it.
class McastWin : public QWidget
{
    Q_OBJECT

public:
    explicit McastWin(QWidget *parent = nullptr);
    ~McastWin() override;

    // Online stream by group address (host order); the key becomes its dotted text.
    void showStream(uint32_t dstIp);
    // Offline stream by address text.
    void showOfflineStream(const QString &dstIp);
    // The same under the names the stream pages use.
    void showMcast(uint32_t dstIp) { showStream(dstIp); }
    void showOfflineMcast(const QString &dstIp) { showOfflineStream(dstIp); }

    QString key() const { return m_key; }
    McastWidget *mcastWidget() const;

signals:
    void mcastWinClosed(QString devId);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<McastWidget> m_widget;
    QString m_key;
};
