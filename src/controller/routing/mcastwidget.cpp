/*
 * Shows the details of one multicast stream in a column of labels. Online, setMcast() looks the
 * stream up by group address and then its sender by source address, and also shows the SDP text.
 * Offline, setOfflineMcast() searches the loaded project for the stream and then for its source
 * device. Both write to the same labels, while retranslate() changes only the captions and
 * headings, so a language change keeps the values shown.
 */
#include "mcastwidget.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "offline/offlinedata.h"
#include "routing/core/mcaststreamrules.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTextBrowser>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMcastWidget, "tl.routing.mcast")

McastWidget::McastWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("McastWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("widget"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("QWidget{background-color: rgb(33,34,39);color:white;}"));
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    m_heading = new QLabel(frame);
    m_heading->setObjectName(QStringLiteral("label_6"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    layout->addWidget(m_heading);
    auto *grid = new QGridLayout;
    const char *captionNames[] = {"label", "label_3", "label_2", "label_7", "label_4", "label_5"};
    const char *valueNames[] = {"name_lab", "IP_lab", "ID_lab", "devname_lab", "mac_lab", "channel_lab"};
    // Pointers to the label members let one loop create each label and store it in its member. The
    // three arrays run in parallel with the captions in retranslate(), so a new row needs an entry
    // in each of them at the same position.
    QLabel **values[] = {&m_name, &m_ip, &m_id, &m_devName, &m_address, &m_channels};
    for (int i = 0; i < 6; ++i) {
        m_captions[i] = new QLabel(frame);
        m_captions[i]->setObjectName(QLatin1String(captionNames[i]));
        *values[i] = new QLabel(frame);
        (*values[i])->setObjectName(QLatin1String(valueNames[i]));
        (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*values[i])->setWordWrap(true);
        grid->addWidget(m_captions[i], i, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(*values[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    m_sdp = new QTextBrowser(frame);
    m_sdp->setObjectName(QStringLiteral("textBrowser"));
    layout->addWidget(m_sdp, 1);
    retranslate();

    for (QWidget *w : findChildren<QWidget *>()) {
        // A font sized in pixels reports a point size of -1 and is left as it is.
        if (w->font().pointSize() > 0)
            w->setFont([&] {
                QFont f = w->font();
                f.setPointSize(std::max(1, int(f.pointSize() * adjFontScale)));
                return f;
            }());
    }
    resize(int(560 * adjScale), int(560 * adjScale));
}

void McastWidget::retranslate()
{
    setWindowTitle(tr("Mcast"));
    m_heading->setText(tr("组播流详情"));
    const QString captions[] = {tr("组播名称："), tr("设备IP："),    tr("设备ID："),
                                tr("设备名称："), tr("地址/端口："), tr("通道：")};
    for (int i = 0; i < 6; ++i)
        m_captions[i]->setText(captions[i]);
}

void McastWidget::setMcast(uint32_t dstIp)
{
    const s_mcast_stream s = getMcastStream(dstIp);
    // The sender is found through the stream's source address, not through the group address
    // passed in.
    const s_dev_detail d = getDevDetailByIp(s.srcIp);
    m_name->setText(s.name);
    m_sdp->clear();
    // append() adds to what is there, hence the clear() before it.
    m_sdp->append(s.sdp);
    m_sdp->setReadOnly(true);
    const QString source = McastStreamRules::dotted(s.srcIp);
    const QString group = McastStreamRules::dotted(s.dstIp);
    emit McastInfo(group);
    m_ip->setText(source);
    // An empty devId means that no device record was found for the source address; the ID and name
    // labels are written only when there is one.
    if (!d.devId.isEmpty()) {
        m_id->setText(d.devId);
        m_devName->setText(d.name);
    }
    // A negative length would make mid() return the whole list, so it is raised to 0. With chNum 2
    // and three labels the first two are shown; a chNum above the list size yields the whole list.
    m_channels->setText(s.chLabels.mid(0, std::max(0, s.chNum)).join(QLatin1Char(' ')));
    m_address->setText(group + QLatin1Char('/') + QString::number(s.port));
}

// Matches by exact address text and takes the first hit. The name needs only the stream; ID,
// address and channels need its source device in the project too.
void McastWidget::setOfflineMcast(const QString &dstIp)
{
    OfflineData *project = g_offlineData.load();
    if (!project)
        return;
    const OfflineMcast *stream = nullptr;
    for (const OfflineMcast *m : *project->mcastList()) {
        // The lists hold pointers, and null entries are skipped.
        if (m && m->ip == dstIp) {
            stream = m;
            break;
        }
    }
    if (!stream)
        return;
    m_name->setText(stream->mcastName);
    const Device_t *device = nullptr;
    for (const Device_t *d : *project->deviceList()) {
        if (d && d->devId == stream->srcDevId) {
            device = d;
            break;
        }
    }
    if (!device)
        return;
    m_id->setText(device->devId);
    m_devName->setText(device->devName);
    m_address->setText(dstIp + QLatin1Char('/') + QString::number(stream->port));
    QStringList channels;
    // Channel ids count from 0 and the labels from 1: ids 0, 1 and 5 become "out1 out2 out6".
    for (int id : stream->srcChIdArr)
        channels << QStringLiteral("out%1").arg(id + 1);
    m_channels->setText(channels.join(QLatin1Char(' ')));
}

bool McastWidget::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    return QWidget::event(e);
}

void McastWidget::closeEvent(QCloseEvent *e)
{
    qCDebug(lcMcastWidget) << "close";
    // This emits the class's own signal, which hides QWidget::close(). A call of close() through a
    // McastWidget pointer therefore only emits the signal; closing the window needs
    // QWidget::close() by its qualified name.
    emit close();
    QWidget::closeEvent(e);
}

void McastWidget::hideEvent(QHideEvent *e)
{
    qCDebug(lcMcastWidget) << "hide";
    QWidget::hideEvent(e);
}
