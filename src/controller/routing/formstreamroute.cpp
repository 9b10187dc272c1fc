/*
 * Lets the user type a unicast or multicast receive route into one of two field groups, of which
 * one is visible at a time. The radio buttons choose the group through change_btGroupclicked(),
 * which also sets the flag that fields() passes on. The getters read the line edits directly, so
 * fields() and checkInput() see what is typed at the time of the call. The dialog sends nothing
 * itself: its owner connects to the create button, checks the input and builds the request.
 */
#include "formstreamroute.h"

#include "app/appglobals.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds both field groups at once and shows the unicast one. Texts that depend on the language
// are set by retranslate() at the end, when every widget it touches exists.
FormStreamRoute::FormStreamRoute(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormStreamRoute"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(std::max(1, int(10 * newAdjFontScale)));
    setFont(font);
    setStyleSheet(QStringLiteral("background-color:#212227;color:white;"));
    // Removes the "?" button that Qt puts into the title bar of dialogs on Windows.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    auto *radios = new QHBoxLayout;
    m_ucastRadio = new QRadioButton(this);
    m_ucastRadio->setObjectName(QStringLiteral("ucast_rad_bt"));
    m_mcastRadio = new QRadioButton(this);
    m_mcastRadio->setObjectName(QStringLiteral("mcast_rad_bt"));
    const int indicator = int(adjScale * 15);
    for (QRadioButton *b : {m_ucastRadio, m_mcastRadio}) {
        b->setCursor(Qt::PointingHandCursor);
        // arg() replaces each occurrence of its marker, so the two calls fill the unchecked and
        // the checked rule alike: with adjScale 1.0 all four values are 15. The 20px of the first
        // rule give way to these more specific ones.
        b->setStyleSheet(
            QStringLiteral("QRadioButton::indicator {width: 20px;height: 20px;background-color:transparent;}"
                           "QRadioButton::indicator:unchecked {width:%1px;height:%2px;border-image: "
                           "url(:/new/prefix1/pic/unclicked.png);}QRadioButton::indicator:checked "
                           "{width:%1px;height:%2px;border-image: url(:/new/prefix1/pic/clicked1.png) ;}")
                .arg(indicator)
                .arg(indicator));
        radios->addWidget(b);
    }
    layout->addLayout(radios);

    const QString fieldStyle = QStringLiteral("QLineEdit{background-color:#1B1C21;border:none;}");
    m_ucastWidget = new QWidget(this);
    m_ucastWidget->setObjectName(QStringLiteral("ucast_widget"));
    m_ucastWidget->setStyleSheet(fieldStyle);
    auto *ug = new QGridLayout(m_ucastWidget);
    m_ucastDevId = field(m_ucastWidget, ug, 0, "srcDevId", "ucast_devId");
    m_ucastSrcChId = field(m_ucastWidget, ug, 1, "srcChId", "ucast_srcChId");
    m_ucastDstChId = field(m_ucastWidget, ug, 2, "dstChId", "ucast_dstChId");
    // The empty row 3 takes the spare height and keeps the three unicast rows together at the top.
    ug->setRowStretch(3, 1);
    m_mcastWidget = new QWidget(this);
    m_mcastWidget->setObjectName(QStringLiteral("mcast_widget"));
    m_mcastWidget->setStyleSheet(fieldStyle);
    auto *mg = new QGridLayout(m_mcastWidget);
    m_mcastDstIp = field(m_mcastWidget, mg, 0, "dstIp", "mcast_dstIp");
    m_mcastSrcChId = field(m_mcastWidget, mg, 1, "srcChId", "mcast_srcChId");
    m_mcastDstChId = field(m_mcastWidget, mg, 2, "dstChId", "mcast_dstChId");
    m_mcastDstPort = field(m_mcastWidget, mg, 3, "dstPort", "mcast_dstPort");
    m_mcastChNum = field(m_mcastWidget, mg, 4, "chNum", "mcast_chNum");
    m_mcastSample = field(m_mcastWidget, mg, 5, "sampleByteNum", "mcast_sample");
    m_mcastRtp = field(m_mcastWidget, mg, 6, "rtpTsOffset", "mcast_rtp");
    layout->addWidget(m_ucastWidget, 1);
    layout->addWidget(m_mcastWidget, 1);

    m_create = new QPushButton(tr("创建"), this);
    m_create->setObjectName(QStringLiteral("pushButton"));
    m_create->setCursor(Qt::PointingHandCursor);
    m_create->setFixedHeight(int(newAdjScale * 30));
    m_create->setStyleSheet(
        QStringLiteral(
            "QPushButton {background-color:rgba(50,89,182,0.8); color:rgba(245, 245, 255, "
            "1);border-radius:%1px;}QPushButton:hover  {background-color:rgba(50,89,182,1);color:white}")
            .arg(int(newAdjScale * 15)));
    layout->addWidget(m_create);

    m_group = new QButtonGroup(this);
    // The ids are the values change_btGroupclicked() tests: 0 for unicast, 1 for multicast.
    m_group->addButton(m_ucastRadio, 0);
    m_group->addButton(m_mcastRadio, 1);
    // setChecked() doesn't emit idClicked, so the slot doesn't run for the starting choice. The
    // visibility is therefore set by hand below and must agree with the initial value of
    // m_unicast.
    m_ucastRadio->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &FormStreamRoute::change_btGroupclicked);
    m_ucastWidget->show();
    m_mcastWidget->hide();
    setFixedSize(int(newAdjScale * 400), int(newAdjScale * 435));
    retranslate();
}

void FormStreamRoute::retranslate()
{
    setWindowTitle(tr("Create routing"));
    m_ucastRadio->setText(tr("Unicast routing"));
    m_mcastRadio->setText(tr("Multicast routing"));
    m_create->setText(tr("创建"));
}

void FormStreamRoute::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Adds one caption and line edit as a grid row and returns the edit, which its holder owns. Both
// strings go through QLatin1String, so they must stay Latin-1, and the captions are not
// translated.
QLineEdit *FormStreamRoute::field(QWidget *holder, QGridLayout *grid, int row, const char *caption,
                                  const char *name)
{
    auto *label = new QLabel(QLatin1String(caption), holder);
    auto *edit = new QLineEdit(holder);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedHeight(int(newAdjScale * 28));
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Hides the other group without clearing it, so switching back finds the earlier input again.
void FormStreamRoute::change_btGroupclicked(int index)
{
    m_unicast = index == 0;
    m_ucastWidget->setVisible(m_unicast);
    m_mcastWidget->setVisible(!m_unicast);
}

// Turns closing into hiding. Ignoring the event keeps Qt from going on with the close, so the
// object and the typed values remain for the next show.
void FormStreamRoute::closeEvent(QCloseEvent *event)
{
    hide();
    event->ignore();
}

// Copies the fields of both kinds, whichever is visible; the unicast flag tells the reader which
// ones count.
RouteDialogFields FormStreamRoute::fields() const
{
    RouteDialogFields f;
    f.unicast = m_unicast;
    f.srcDevId = srcDevId();
    f.ucastSrcChId = ucastSrcChId();
    f.ucastDstChId = ucastDstChId();
    f.dstIp = dstIp();
    f.dstPort = dstPort();
    f.chNum = chNum();
    f.sampleByteNum = sampleByteNum();
    f.rtpTsOffset = rtpTsOffset();
    f.mcastSrcChId = mcastSrcChId();
    f.mcastDstChId = mcastDstChId();
    return f;
}

QString FormStreamRoute::checkInput() const
{
    return StreamRoute::checkInput(fields());
}

// This getter and those below trim the text, so a field holding only blanks counts as empty and "
// 7 " is read as "7".
QString FormStreamRoute::srcDevId() const
{
    return m_ucastDevId->text().trimmed();
}
QString FormStreamRoute::ucastSrcChId() const
{
    return m_ucastSrcChId->text().trimmed();
}
QString FormStreamRoute::ucastDstChId() const
{
    return m_ucastDstChId->text().trimmed();
}
QString FormStreamRoute::dstIp() const
{
    return m_mcastDstIp->text().trimmed();
}
QString FormStreamRoute::dstPort() const
{
    return m_mcastDstPort->text().trimmed();
}
QString FormStreamRoute::chNum() const
{
    return m_mcastChNum->text().trimmed();
}
QString FormStreamRoute::sampleByteNum() const
{
    return m_mcastSample->text().trimmed();
}
QString FormStreamRoute::rtpTsOffset() const
{
    return m_mcastRtp->text().trimmed();
}
QString FormStreamRoute::mcastSrcChId() const
{
    return m_mcastSrcChId->text().trimmed();
}
QString FormStreamRoute::mcastDstChId() const
{
    return m_mcastDstChId->text().trimmed();
}
