#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class TranslucentLock;
class TransparentLock;

// The floating frame of one block or node editor: a child laid over the DSP window with a
// title bar and a close button, dragged with the left button within bounds that keep a strip of
// it inside the parent. It owns the editor and carries the two lock overlays.
class CDragWidget : public QWidget
{
    Q_OBJECT

public:
    CDragWidget(QWidget *parent, QWidget *content, QPoint pos, QString title);
    ~CDragWidget() override;

    // Stored DSP lock code (0 normal, 1 read-only, 2 details read-only, 3 hidden) to the
    // frame's state: 0 gives 0, 1 gives 1, 2 gives 3, 3 gives 2, anything else 0.
    static int mapLockState(int lockCode);
    // 0 hides both overlays, 3 shows the translucent one, 2 the hiding one; others change nothing.
    void setLockState(int state);
    // The overlay a device's stored lock code asks for when an editor opens on it: read-only
    // and details read-only cover it translucently, hidden hides it.
    void applyDeviceLock(int lockCode);
    // true shows and raises the translucent overlay; false hides both.
    void setLocked(bool isLock);

    QWidget *content() const { return m_content; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *closeButton() const { return m_close; }
    TranslucentLock *translucentOverlay() const { return translucentLock; }
    TransparentLock *transparentOverlay() const { return transparentLock; }
    QRect dragBounds() const { return QRect(QPoint(minX, minY), QPoint(maxX, maxY)); }

public slots:
    void slot_closeall();
    void slot_close(QString id);
    void slot_unLock(bool isLock) { setLocked(isLock); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void scaleChildren(int w, int h);
    void widenCutLabels();
    void clearGroupTitles();
    void widenCutLists();
    void initLocks();
    void closeContent();

    QPointer<QWidget> m_content;
    QLabel *m_title = nullptr;
    QPushButton *m_close = nullptr;
    bool dragging = false;
    QPoint pressPos;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    TranslucentLock *translucentLock = nullptr;
    TransparentLock *transparentLock = nullptr;
};
