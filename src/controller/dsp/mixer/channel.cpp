/*
 * Builds a view of three pages, for input channels, output channels and group gain, and passes
 * calls from outside on to them. A click on a title button restyles the bar and switches the
 * stack; page numbers 0, 1 and 2 mean the same in both. Device, data, lock and message calls go to
 * all three pages, while signals from the two channel pages are gathered and emitted again by this
 * widget. Those connections are made at the first setDevId() or setOfflineDev(), not in the
 * constructor.
 */
#include "channel.h"

#include "app/appglobals.h"
#include "dspgroupform.h"
#include "dspinchannelform.h"
#include "dspoutchannelform.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>

Channel::Channel(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Channel"));
    resize(1920, 860);
    setStyleSheet(QStringLiteral("background-color: rgb(33,34,39);"));
    setMouseTracking(true);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setGeometry(0, 44, 1920, 808);
    m_title = new QWidget(this);
    m_title->setObjectName(QStringLiteral("title_widget"));
    m_title->setGeometry(150, 0, 435, 30);
    m_title->setMinimumSize(0, 30);
    m_title->setMaximumSize(16777215, 30);
    auto *bar = new QHBoxLayout(m_title);
    bar->setObjectName(QStringLiteral("horizontalLayout_3"));
    bar->setSpacing(0);
    bar->setContentsMargins(0, 0, 0, 0);
    m_pbIn = new QPushButton(m_title);
    m_pbIn->setObjectName(QStringLiteral("pb_inchannel"));
    m_pbOut = new QPushButton(m_title);
    m_pbOut->setObjectName(QStringLiteral("pb_outchannel"));
    m_pbGroup = new QPushButton(m_title);
    m_pbGroup->setObjectName(QStringLiteral("pb_group"));
    for (QPushButton *b : {m_pbIn, m_pbOut, m_pbGroup}) {
        b->setFont(QFont(QStringLiteral("微软雅黑"), 12));
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        bar->addWidget(b);
    }
    // Runs before the pages exist, so this pass covers only the stack, the title bar and its
    // buttons.
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));

    m_in = new DspInChannelForm(nullptr);
    m_out = new DspOutChannelForm(nullptr);
    m_group = new DspGroupForm(nullptr);
    // The stack takes ownership of the pages, which were made without a parent. The order of these
    // calls fixes the indexes that the click slots and setPageButtonStyle() rely on.
    m_stack->addWidget(m_in);
    m_stack->addWidget(m_out);
    m_stack->addWidget(m_group);
    connect(m_pbIn, &QPushButton::clicked, this, &Channel::on_pb_inchannel_clicked);
    connect(m_pbOut, &QPushButton::clicked, this, &Channel::on_pb_outchannel_clicked);
    connect(m_pbGroup, &QPushButton::clicked, this, &Channel::on_pb_group_clicked);
    retranslate();
    initStyle();
    setPageButtonStyle(0);
    m_stack->setCurrentIndex(0);
}

void Channel::retranslate()
{
    setWindowTitle(QStringLiteral("Form"));
    m_pbIn->setText(tr("输入通道"));
    m_pbOut->setText(tr("输出通道"));
    m_pbGroup->setText(tr("组增益"));
}

void Channel::initStyle()
{
    // Half of this height becomes the corner radius, which rounds the bar's ends fully: a scale of
    // 1.5 gives 45 px and, by integer division, a radius of 22.
    const int h = int(newAdjScale * 30);
    m_title->setFixedHeight(h);
    m_title->setStyleSheet(
        QStringLiteral("background-color: rgba(33, 34, 39, 1);border-radius:%1px;color:white;").arg(h / 2));
    // Reaches into the pages as well, since they are already in the stack when the constructor
    // calls this. With tracking on, a widget gets mouse moves without a button held down.
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all)
        w->setMouseTracking(true);
}

// All buttons first get the plain style, which clears the last choice, then the switch overrides
// some. An outer button that is not chosen keeps rounded outer corners: for page 0 the input
// button is chosen, the output button stays plain and the group button is rounded on the right. An
// unknown page leaves all three plain.
void Channel::setPageButtonStyle(int page)
{
    // Read at each call, so a changed button height shows in the corners only after the next page
    // change.
    const QString r = QString::number(m_pbIn->height() / 2);
    const QString hover = QStringLiteral(
        "QPushButton:hover{background-color: rgba(94, 57, 254, 1);color: white;border-radius:%1px;}");
    // The hover rule is joined on before arg(), which then fills every %1 in the whole text with
    // the radius.
    const QString plain =
        (QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;}") + hover)
            .arg(r);
    const QString chosen =
        QStringLiteral("QPushButton {background-color: rgba(94, 57, 254, 1);border-radius:%1px;}"
                       "QPushButton:hover{background-color: rgba(94, 57, 254, 0.8);color: "
                       "white;border-radius:%1px;}")
            .arg(r);
    const QString left =
        (QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;"
                        "border-top-left-radius: %1px;border-bottom-left-radius: %1px;}") +
         hover)
            .arg(r);
    const QString right =
        (QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;"
                        "border-top-right-radius: %1px;border-bottom-right-radius: %1px;}") +
         hover)
            .arg(r);
    for (QPushButton *b : {m_pbIn, m_pbOut, m_pbGroup})
        b->setStyleSheet(plain);
    switch (page) {
    case 0:
        m_pbIn->setStyleSheet(chosen);
        m_pbGroup->setStyleSheet(right);
        break;
    case 1:
        m_pbIn->setStyleSheet(left);
        m_pbOut->setStyleSheet(chosen);
        m_pbGroup->setStyleSheet(right);
        break;
    case 2:
        m_pbIn->setStyleSheet(left);
        m_pbGroup->setStyleSheet(chosen);
        break;
    default:
        break;
    }
}

void Channel::on_pb_inchannel_clicked()
{
    setPageButtonStyle(0);
    m_stack->setCurrentIndex(0);
}

void Channel::on_pb_outchannel_clicked()
{
    setPageButtonStyle(1);
    m_stack->setCurrentIndex(1);
}

void Channel::on_pb_group_clicked()
{
    setPageButtonStyle(2);
    m_stack->setCurrentIndex(2);
}

bool Channel::event(QEvent *event)
{
    // Events can arrive while the constructor is still at work, hence the test for the button.
    if (event->type() == QEvent::LanguageChange && m_pbIn)
        retranslate();
    // Made the window's current page while the window is not shown: the pages below get no
    // show event of their own, the one on top draws what it put off.
    if (event->type() == QEvent::ShowToParent && m_in) {
        m_in->drawIfDue();
        m_out->drawIfDue();
        m_group->drawIfDue();
    }
    // Both events still get QWidget's own handling.
    return QWidget::event(event);
}

void Channel::initLocks()
{
    m_in->initLock();
    m_out->initLock();
    m_group->initLock();
}

void Channel::connectPages()
{
    // setDevId() and setOfflineDev() can each be called more than once; a second round of
    // connect() would deliver every signal twice.
    if (m_connected)
        return;
    m_connected = true;
    // The page's second argument is dropped and replaced by its side, 0 for input and 1 for
    // output, the same coding that setIdStart() takes.
    connect(m_in, &DspChannelPage::signal_changeIdStart, this,
            [this](int idStart, int) { emit signal_changeIdStart(idStart, 0); });
    connect(m_out, &DspChannelPage::signal_changeIdStart, this,
            [this](int idStart, int) { emit signal_changeIdStart(idStart, 1); });
    connect(m_in, &DspChannelPage::haveSignal, this, &Channel::haveSignal);
    connect(m_out, &DspChannelPage::haveSignal, this, &Channel::haveSignal);
    // The output page's timer signal also drives the input page.
    connect(m_out, &DspOutChannelForm::timerSignal, m_in, &DspInChannelForm::onTimerSignal);
}

void Channel::setDevId(QString devId)
{
    m_in->setDevId(devId);
    m_out->setDevId(devId);
    m_group->setDevId(devId);
    connectPages();
}

void Channel::setOfflineDev(Device_t *dev)
{
    m_in->setOfflineDev(dev);
    m_out->setOfflineDev(dev);
    m_group->setOfflineDev(dev);
    connectPages();
}

void Channel::refreshData(CDeviceDspData *data)
{
    m_in->refreshData(data);
    m_out->refreshData(data);
    m_group->refreshData(data);
}

void Channel::refresh()
{
    m_in->refresh();
    m_out->refresh();
    m_group->refresh();
}

void Channel::refreshLock()
{
    m_in->refreshLock();
    m_out->refreshLock();
    m_group->refreshLock();
}

void Channel::refreshGroupList()
{
    m_group->refreshGroupList();
}

void Channel::syncIdStart()
{
    m_in->syncIdStart();
    m_out->syncIdStart();
}

void Channel::setIdStart(int idStart, int inOrOut)
{
    // 0 means input and any other value the output page; idStart() reads by the same rule.
    if (inOrOut == 0)
        m_in->setIdStart(idStart);
    else
        m_out->setIdStart(idStart);
}

void Channel::handleMessage(QString msg)
{
    // No page can hold a message back: all three get the same text, input first.
    m_in->handleMessage(msg);
    m_out->handleMessage(msg);
    m_group->handleMessage(msg);
}

CDeviceDspData *Channel::dspData() const
{
    // refreshData() hands the same pointer to all three pages; the input page's is the one
    // returned.
    return m_in->dspData();
}

int Channel::idStart(int inOrOut) const
{
    return inOrOut == 0 ? m_in->idStart() : m_out->idStart();
}
