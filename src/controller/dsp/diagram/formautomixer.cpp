/*
 * A small fixed-size modal dialog, placed by hand in scaled pixels, that asks for a channel count.
 * The caller fills the list with setChannelRange, runs execCentred, and then reads isAccepted and
 * channelCount. The button slots record the answer in m_accepted before they close the dialog. The
 * wording is kept in retranslate, which runs at construction and again on a language change.
 */
#include "dsp/diagram/formautomixer.h"

#include "app/appglobals.h"
#include "dsp/diagram/core/diagramcustom.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FormAutoMixer::FormAutoMixer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAutoMixer"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setStyleSheet(QStringLiteral("background-color:rgb(33,34,39)"));
    const auto px = [](int v) { return int(v * newAdjScale); };
    setFixedSize(px(290), px(148));

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(0, 0, px(291), px(51));
    QFont labelFont(QStringLiteral("微软雅黑"));
    // A small font scale could truncate the size to 0, which Qt refuses as a point size, so 1 is
    // the floor.
    labelFont.setPointSize(qMax(1, int(14 * newAdjFontScale)));
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color:white;"));
    label->setAlignment(Qt::AlignCenter);

    channel_comb = new QComboBox(this);
    channel_comb->setObjectName(QStringLiteral("channel_comb"));
    channel_comb->setGeometry(px(85), px(55), px(120), px(30));
    QFont combFont(QStringLiteral("黑体"));
    combFont.setBold(false);
    channel_comb->setFont(combFont);
    channel_comb->setMouseTracking(true);
    channel_comb->setFocusPolicy(Qt::ClickFocus);
    channel_comb->setIconSize(QSize(10, 10));

    QFont buttonFont(QStringLiteral("微软雅黑"));
    buttonFont.setPointSize(qMax(1, int(10 * newAdjFontScale)));
    ok_bt = new QPushButton(this);
    ok_bt->setObjectName(QStringLiteral("ok_bt"));
    ok_bt->setGeometry(px(50), px(101), px(80), px(30));
    cancel_bt = new QPushButton(this);
    cancel_bt->setObjectName(QStringLiteral("cancel_bt"));
    cancel_bt->setGeometry(px(160), px(100), px(80), px(30));
    const QString style =
        QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:%1px;color:white;"
                       "border:1px solid #555555}\nQPushButton:hover  {background-color: rgb(50,89,182);"
                       "color: white;border-radius:%1px;}")
            .arg(QString::number(10 * adjScale, 'g', 6));
    for (QPushButton *b : {ok_bt, cancel_bt}) {
        b->setFont(buttonFont);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(style);
    }
    connect(ok_bt, &QPushButton::clicked, this, &FormAutoMixer::on_ok_bt_clicked);
    connect(cancel_bt, &QPushButton::clicked, this, &FormAutoMixer::on_cancel_bt_clicked);
    retranslate();
}

void FormAutoMixer::retranslate()
{
    setWindowTitle(tr("autoMixer"));
    label->setText(tr("自动混音通道数量"));
    ok_bt->setText(tr("确定"));
    cancel_bt->setText(tr("取消"));
}

void FormAutoMixer::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still gets the event after the texts are renewed.
    QDialog::changeEvent(e);
}

void FormAutoMixer::setChannelRange(int used, int limit)
{
    // Emptied first, so that a second call replaces the choices instead of adding to them.
    channel_comb->clear();
    for (const QString &n : DiagramNodes::automixChoices(used, limit))
        channel_comb->addItem(QIcon(), n);
    // Nothing to choose: nothing to confirm.
    ok_bt->setEnabled(channel_comb->count() > 0);
    setComboAdaptiveLineEdit(channel_comb, int(120 * newAdjScale), int(30 * newAdjScale), true);
    installComboCursorFilter(channel_comb, this);
}

void FormAutoMixer::execCentred()
{
    // Whatever closes the dialog other than "确定" is a cancel.
    m_accepted = false;
    // A dialog is a window of its own, so move takes screen coordinates and the parent's corner is
    // mapped to them first. With the parent's corner at x 200, a parent width of 1000 and a dialog
    // width of 290, the dialog goes to 200 + 355 = 555. Without a parent, no position is set here.
    if (QWidget *p = parentWidget()) {
        const QPoint origin = p->mapToGlobal(QPoint(0, 0));
        move(origin.x() + (p->width() - width()) / 2, origin.y() + (p->height() - height()) / 2);
    }
    raise();
    ModalScope::exec(this, this);
}

int FormAutoMixer::channelCount() const
{
    bool ok = false;
    // The entry's text is itself the value, so entries must stay plain numbers: "8" gives 8, while
    // an empty list or any other wording gives 0.
    const int n = channel_comb->currentText().toInt(&ok);
    return ok ? n : 0;
}

void FormAutoMixer::on_ok_bt_clicked()
{
    // Set before accept, which emits the dialog's closing signals, so that whoever handles them
    // already sees the answer.
    m_accepted = true;
    accept();
}

void FormAutoMixer::on_cancel_bt_clicked()
{
    m_accepted = false;
    reject();
}

bool FormAutoMixer::eventFilter(QObject *watched, QEvent *e)
{
    // The count is chosen by clicking, never by a stray wheel turn.
    if (e->type() == QEvent::Wheel)
        return true;
    // Wheel events are swallowed for whatever object this filter is installed on; other events
    // take the usual path.
    return QDialog::eventFilter(watched, e);
}
