/*
 * Shows one archived device beside a combo box of online devices and reports each change of the
 * pick. The choice travels as combo text: setOptions() writes it with ArchiveMatch::itemText(),
 * and the change handler reads the id back with devIdOfItem(), so the two formats must stay in
 * step. setOptions() works with the combo's signals blocked, so filling the list doesn't count as
 * a pick. m_onlineDevId is updated on both paths and supplies the previous id that goes out with
 * the signal.
 */
#include "offline/load/onlinedevform.h"

#include "app/appglobals.h"
#include "overview/comboboxeventfilter.h"
#include "shell/widgethelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>

namespace {

// Cuts the fraction off instead of rounding: at scale 0.75, 19 becomes 14.25 and then 14.
int px(double v)
{
    return int(v);
}

} // namespace

OnlineDevForm::OnlineDevForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OnlineDevForm"));
    const double s = newAdjScale;
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_3"));
    layout->setContentsMargins(1, 1, 1, 0);
    layout->setSpacing(0);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("horizontalWidget"));
    left->setAttribute(Qt::WA_StyledBackground);
    left->setStyleSheet(QStringLiteral(
        "background-color:rgb(52,52,61);color:white;border:1px solid rgb(10,10,10);border-top:none;"));
    auto *leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(tr("离线设备"), left);
    m_label->setObjectName(QStringLiteral("offline_dev_lab"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("微软雅黑"));
    // QFont accepts only pixel sizes above zero, so a tiny scale is held at 1.
    font.setPixelSize(qMax(1, px(16 * s)));
    m_label->setFont(font);
    // The style on the left widget has no selector, so its border would also be drawn around this
    // child label.
    m_label->setStyleSheet(QStringLiteral("border:none;"));
    auto *arrow = new QLabel(QStringLiteral("→"), left);
    arrow->setObjectName(QStringLiteral("lab"));
    arrow->setFixedWidth(px(35 * s));
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setStyleSheet(QStringLiteral("border:none;color:rgb(135,165,214);"));
    arrow->setFont(font);
    leftLayout->addWidget(m_label, 1);
    leftLayout->addWidget(arrow);
    // The 4 to 6 split with the combo box repeats the stretch of the dialog's header row, which
    // keeps the columns roughly in line.
    layout->addWidget(left, 4);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("online_dev_cb"));
    m_combo->setCursor(Qt::PointingHandCursor);
    m_combo->setStyleSheet(
        QStringLiteral(
            "QComboBox {border:none;padding: 1px 12px 1px 2px;color: white;padding-left:0px;font: normal "
            "normal "
            "%1px Microsoft YaHei;background-color: rgb(52,52,61);}QComboBox::drop-down "
            "{width:%2px;height:%3px;image: url(:/pic/down.png);subcontrol-origin: content "
            ";subcontrol-position: "
            "center right;}QComboBox QAbstractItemView {outline: 0px solid gray;border: 0.5px solid "
            "#777777;selection-background-color: rgb(135,165,214);font: normal normal %4px Microsoft "
            "YaHei;font-size: %1px;color:white}QComboBox QAbstractItemView::item "
            "{height:%5px;width:%6px;}QComboBox QAbstractItemView::item:hover {color: "
            "white;background-color:rgb(135,165,214);}QComboBox QAbstractItemView::item:selected {color: "
            "white;background-color: rgb(135,165,214);}")
            .arg(px(16 * s))
            .arg(px(15 * s))
            .arg(px(15 * s))
            .arg(px(19 * s))
            .arg(px(40 * s))
            .arg(px(600 * s)));
    m_combo->setView(new QListView(m_combo));
    layout->addWidget(m_combo, 6);
    connect(m_combo, &QComboBox::currentTextChanged, this,
            &OnlineDevForm::on_online_dev_cb_currentTextChanged);
    setFixedHeight(px(37 * s));
}

void OnlineDevForm::setArchived(const ArchivedRow &row)
{
    m_offlineDevId = row.devId;
    // Names from the file show as written, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(row.devModel + QStringLiteral(" : ") + row.devName);
    m_label->setObjectName(row.devId + QStringLiteral(":lab"));
    m_label->setToolTip(plainToolTip(row.devId));
}

void OnlineDevForm::setOptions(const QList<OnlineCandidate> &options, const QString &current)
{
    // clear(), addItem() and setCurrentIndex() can each change the current text. Unblocked, that
    // would run the dialog's slot, which itself calls setOptions() on the rows.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    m_combo->addItem(tr("无"));
    // Entry 0 is also the fallback when current is empty or not among the options. With options A,
    // B and current B, the loop ends with index 2.
    int index = 0;
    for (const OnlineCandidate &c : options) {
        m_combo->addItem(ArchiveMatch::itemText(c));
        if (c.devId == current)
            index = m_combo->count() - 1;
    }
    setComboAdaptiveLineEdit(m_combo, int(600 * newAdjScale), int(40 * newAdjScale), false);
    installComboCursorFilter(m_combo, this);
    m_combo->view()->setCursor(Qt::PointingHandCursor);
    m_combo->setCurrentIndex(index);
    // The change handler doesn't run while signals are blocked, so the stored id is brought in
    // line with the shown entry here.
    m_onlineDevId = index == 0 ? QString() : current;
}

bool OnlineDevForm::eventFilter(QObject *watched, QEvent *event)
{
    return comboBoxEventFilter(watched, event);
}

void OnlineDevForm::on_online_dev_cb_currentTextChanged(const QString &text)
{
    const QString newId = ArchiveMatch::devIdOfItem(text);
    // The old id has to be read before the member is overwritten, as the signal carries both.
    const QString old = m_onlineDevId;
    m_onlineDevId = newId;
    emit signal_currentTextChanged(newId, m_offlineDevId, old);
}
