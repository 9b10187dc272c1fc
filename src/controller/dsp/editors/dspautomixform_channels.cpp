// The channel selection panel of the automixer node editor: pages of channel buttons, a button
// per row of 16, the sorted list of chosen inputs, Conform and Cancel.

#include "app/appglobals.h"
#include "dsp/editors/automixstyles.h"
#include "dsp/editors/dspautomixform.h"
#include "shell/modalscope.h"

#include <QDebug>
#include <QFont>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>

namespace {

// Shared by the page and channel buttons; the checked rule is what marks the current page and the
// chosen channels.
const char kPanelButtonStyle[] =
    "QPushButton {background-color:rgba(27,28,33, 1);border:1px solid #444444;color:white;}"
    "QPushButton:checked {background-color: rgb(91,122,196);border: 1px solid #444444;}";

// The cast drops the fraction: a scale of 1.5 gives 16.5 and so a 16 pixel font.
QFont panelFont()
{
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(int(11 * newAdjFontScale));
    return f;
}

} // namespace

// Builds the fixed shell of the panel and leaves it hidden. The page, channel and row buttons come
// later from buildChannelPanel, which needs tabBox and wid_chselect from here.
void DspAutomixForm::buildSelectionPanel(QWidget *parent)
{
    wid_setchannels = new QWidget(parent);
    wid_setchannels->setObjectName(QStringLiteral("wid_setchannels"));
    wid_setchannels->setGeometry(5, 22, 972, 505);
    wid_setchannels->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the border and background on the panel itself; without
    // it the child widgets would inherit them.
    wid_setchannels->setStyleSheet(QStringLiteral(
        "QWidget#wid_setchannels{background-color:rgba(26, 26, 33, 1);border:1px solid #555555;}"));
    tabBox = new QGroupBox(wid_setchannels);
    tabBox->setObjectName(QStringLiteral("tabBox"));
    tabBox->setGeometry(2, 2, 88, 345);
    tabBox->setStyleSheet(QStringLiteral("border:none;"));
    wid_chselect = new QWidget(wid_setchannels);
    wid_chselect->setObjectName(QStringLiteral("wid_chselect"));
    wid_chselect->setGeometry(90, 23, 701, 411);
    wid_chselect->setStyleSheet(QStringLiteral("QWidget#wid_chselect{border:none;}"));
    // Placeholder text; refreshSelectedChUI writes the real count and limit when the panel opens.
    lab_selnum = new QLabel(QStringLiteral("0/64"), wid_chselect);
    lab_selnum->setObjectName(QStringLiteral("lab_selnum"));
    lab_selnum->setGeometry(325, 380, 50, 12);
    lab_selnum->setAlignment(Qt::AlignCenter);
    QFont big(QStringLiteral("微软雅黑"));
    big.setPointSize(10);
    lab_selnum->setFont(big);

    // Creates and places a button but connects nothing.
    auto button = [this](const char *name, const QString &text, const QRect &g) {
        auto *b = new QPushButton(text, wid_setchannels);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(g);
        b->setCursor(Qt::PointingHandCursor);
        AutomixStyles::applyFont(b);
        return b;
    };
    pb_cancel = button("pb_cancel", tr("Cancel"), QRect(337, 460, 75, 23));
    pb_save = button("pb_save", tr("Conform"), QRect(467, 460, 75, 23));
    auto *title = new QLabel(tr("Selected Channels:"), wid_setchannels);
    title->setObjectName(QStringLiteral("label"));
    title->setGeometry(801, 26, 161, 23);
    title->setAlignment(Qt::AlignCenter);
    AutomixStyles::applyFont(title);
    lv_selch = new QListView(wid_setchannels);
    lv_selch->setObjectName(QStringLiteral("lv_selch"));
    lv_selch->setGeometry(801, 50, 161, 383);
    AutomixStyles::applyFont(lv_selch);
    pb_close = button("pb_close", QStringLiteral("×"), QRect(946, 5, 20, 20));
    QFont closeFont(QStringLiteral("微软雅黑"));
    closeFont.setPointSize(12);
    pb_close->setFont(closeFont);
    wid_setchannels->raise();
    wid_setchannels->hide();
}

// Makes one button per page, then the channel buttons for a single page. Switching pages relabels
// those buttons instead of creating more, so their handlers capture a position and not a channel.
void DspAutomixForm::buildChannelPanel()
{
    // The filled list marks the panel as built; a second pass would stack duplicate buttons on the
    // first ones.
    if (!chButtons.isEmpty())
        return;
    const QFont font = panelFont();
    const int pages = m_selection.pageCount();
    for (int t = 0; t < pages; ++t) {
        auto *b = new QPushButton(m_selection.pageText(t), tabBox);
        b->setObjectName(QStringLiteral("tab_") + QString::number(t));
        b->setCheckable(true);
        // Exclusive among the checkable siblings in tabBox, so checking one page button unchecks
        // the previous one.
        b->setAutoExclusive(true);
        b->setChecked(t == 0);
        b->setGeometry(16, 21 * (t + 1), 75, 23);
        b->setStyleSheet(QLatin1String(kPanelButtonStyle));
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
        // clicked is not emitted by setChecked, so on_setChannel_tabChanged can check the page
        // button without calling itself again.
        connect(b, &QPushButton::clicked, this, [this, t] { on_setChannel_tabChanged(t); });
        b->show();
        tabButtons.append(b);
    }
    const int rows = AutomixRules::Selection::kPerPage / AutomixRules::Selection::kPerRow;
    for (int r = 0; r < rows; ++r) {
        // Leaves a wider gap after the fourth row: row 3 sits at y = 140 and row 4 at 200, where
        // the usual step is 30.
        const int y = 30 * r + (r < 4 ? 50 : 80);
        for (int c = 0; c < AutomixRules::Selection::kPerRow; ++c) {
            const int i = AutomixRules::Selection::kPerRow * r + c;
            // The label fits the first page; on_setChannel_tabChanged replaces it with the number
            // of the channel on the shown page.
            auto *b = new QPushButton(QString::number(i + 1), wid_chselect);
            b->setObjectName(QStringLiteral("ch_bt_") + QString::number(i));
            b->setCheckable(true);
            b->setStyleSheet(QLatin1String(kPanelButtonStyle));
            // The same kind of gap splits the columns: column 7 starts at 286 and column 8 at 344,
            // a step of 58 instead of 38.
            b->setGeometry(38 * c + (c < 8 ? 20 : 40), y, 30, 20);
            b->setFont(font);
            b->setCursor(Qt::PointingHandCursor);
            connect(b, &QPushButton::clicked, this,
                    [this, i](bool checked) { on_setChannel_chClicked(i, checked); });
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            b->show();
            chButtons.append(b);
        }
        auto *all = new QPushButton(tr("全选"), wid_chselect);
        all->setObjectName(QStringLiteral("all_bt_") + QString::number(r));
        all->setCheckable(true);
        all->setGeometry(650, y, 30, 20);
        all->setFont(font);
        all->setCursor(Qt::PointingHandCursor);
        // The button's own checked state is ignored here; toggleRow decides from the selection
        // what the click does to the row.
        connect(all, &QPushButton::clicked, this, [this, r] { on_setChannel_chAllClicked(r); });
        all->show();
        chAllButtons.append(all);
    }
}

// The selection is loaded before the page is painted, because the buttons take their checked state
// from it.
void DspAutomixForm::on_pb_setchannels_clicked()
{
    wid_setchannels->show();
    wid_setchannels->raise();
    loadSelectionFromNode();
    on_setChannel_tabChanged(curTabIndex);
    refreshSelectedChUI();
}

// Reloading from the node throws away the picks made since the panel was opened.
void DspAutomixForm::on_pb_cancel_clicked()
{
    wid_setchannels->hide();
    loadSelectionFromNode();
}

void DspAutomixForm::on_pb_close_clicked()
{
    on_pb_cancel_clicked();
}

// The node has to take the selection first, since sendNodeData sends the node as a whole.
void DspAutomixForm::on_pb_save_clicked()
{
    wid_setchannels->hide();
    applySelectionToNode();
    refreshUI();
    sendNodeData();
}

// Paints the given page from m_selection: labels, checked states and which buttons are visible.
// Calling it with the current page undoes a check mark the selection did not accept.
void DspAutomixForm::on_setChannel_tabChanged(int tabIndex)
{
    qDebug() << "on_setChannel_tabChanged " << tabIndex;
    curTabIndex = tabIndex;
    for (int i = 0; i < chButtons.size(); ++i) {
        QPushButton *b = chButtons.at(i);
        // Negative where the page has no channel at this position, as on a last page that is only
        // partly filled; the button is then hidden.
        const int ch = m_selection.channelAt(tabIndex, i);
        b->setVisible(ch >= 0);
        if (ch >= 0) {
            b->setText(QString::number(ch + 1));
            b->setChecked(m_selection.isSelected(ch));
        }
    }
    for (int r = 0; r < chAllButtons.size(); ++r) {
        chAllButtons.at(r)->setVisible(m_selection.rowVisible(tabIndex, r));
        // A click leaves this checkable button down, so it is released on each repaint.
        chAllButtons.at(r)->setChecked(false);
    }
    // Guards against a page without a button, for example before buildChannelPanel has run.
    if (tabIndex >= 0 && tabIndex < tabButtons.size())
        tabButtons.at(tabIndex)->setChecked(true);
}

void DspAutomixForm::showLimitBox()
{
    QMessageBox box(QMessageBox::Information, tr("Tips"), tr("最多选择%1个通道").arg(maxChNum),
                    QMessageBox::Ok);
    // Runs a nested event loop, during which the form can be asked to close.
    ModalScope::exec(this, &box);
}

void DspAutomixForm::on_setChannel_chClicked(int chIndex, bool isChecked)
{
    // Position 5 on page 2 gives 128 * 2 + 5 = channel 261, labelled 262.
    const int ch = chPerTab * curTabIndex + chIndex;
    qDebug() << "on_setChannel_chClicked " << ch << ", " << isChecked;
    if (!m_selection.toggle(ch, isChecked)) {
        showLimitBox();
        // The click has already flipped the button although the selection refused it, so the page
        // is repainted to flip it back, unless the form is closing.
        if (!ModalScope::closing(this))
            on_setChannel_tabChanged(curTabIndex);
        return;
    }
    refreshSelectedChUI();
}

// Handles a whole row of the shown page as one step. The page and list are redrawn whether or not
// toggleRow hit the limit, so the controls match whatever the selection now holds.
void DspAutomixForm::on_setChannel_chAllClicked(int chBatchIndex)
{
    qDebug() << "on_setChannel_chAllClicked " << chBatchIndex;
    const int first = m_selection.rowFirst(curTabIndex, chBatchIndex);
    const int end = m_selection.rowEnd(curTabIndex, chBatchIndex);
    if (!m_selection.toggleRow(first, end))
        showLimitBox();
    if (ModalScope::closing(this))
        return;
    on_setChannel_tabChanged(curTabIndex);
    refreshSelectedChUI();
}

// Rebuilds the count and the sorted list of names from m_selection, replacing the view's model as
// a whole. An empty selection needs no device names and simply gives an empty list.
void DspAutomixForm::refreshSelectedChUI()
{
    lab_selnum->setText(QString::number(m_selection.selected().size()) + QLatin1Char('/') +
                        QString::number(maxChNum));
    m_selection.sort();
    // The view as parent marks this model as made here, which the check before the last delete
    // relies on.
    auto *model = new QStandardItemModel(lv_selch);
    if (!m_selection.selected().isEmpty()) {
        QString version;
        QStringList analog;
        QStringList network;
        // Without the names the new model is dropped and the view keeps the one it has.
        if (!deviceNames(&version, &analog, &network)) {
            delete model;
            return;
        }
        const AutomixRules::InputCounts counts = inputCounts();
        for (int ch : m_selection.selected()) {
            auto *item = new QStandardItem(QString::number(ch + 1) + QLatin1Char(' ') +
                                           AutomixRules::channelName(ch, counts, analog, network));
            item->setEditable(false);
            model->appendRow(item);
        }
    }
    // Both pointers are taken before setModel, which installs a new selection model and deletes
    // neither the old one nor the old model.
    QItemSelectionModel *oldSelection = lv_selch->selectionModel();
    QAbstractItemModel *oldModel = lv_selch->model();
    lv_selch->setModel(model);
    delete oldSelection;
    // A model with another parent belongs to someone else and is left alone.
    if (oldModel && oldModel->parent() == lv_selch)
        delete oldModel;
}
