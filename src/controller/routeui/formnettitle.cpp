/*
 * Lays out the fixed header bar above the network page's rows, with the sort box at its right end.
 * The constructor places the labels and the box at unscaled positions, fills in their texts,
 * scales the page and then styles the box. A choice in the box leaves as sendSortIndex with the
 * entry's index, 0 to 2. On a language change the texts are set first and the box is measured
 * after them, because its width follows from its entries.
 */
#include "formnettitle.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "overview/overviewwidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>

namespace {

// Positions are in unscaled pixels. The title is the source text, only marked for translation
// here; retranslate() looks it up.
struct Column
{
    const char *name;
    int x;
    int width;
    const char *title;
};

const Column kColumns[] = {
    {"lab_devName_2", 0, 160, QT_TRANSLATE_NOOP("FormNetTitle", "设备名称")},
    {"lab_type_2", 159, 120, QT_TRANSLATE_NOOP("FormNetTitle", "设备类型")},
    {"lab_devId_2", 278, 160, QT_TRANSLATE_NOOP("FormNetTitle", "设备ID")},
    {"lab_samplerate_2", 438, 90, QT_TRANSLATE_NOOP("FormNetTitle", "采样率")},
    {"lab_packettime_2", 528, 95, QT_TRANSLATE_NOOP("FormNetTitle", "包时间")},
    {"lab_latency_2", 623, 100, QT_TRANSLATE_NOOP("FormNetTitle", "网络延迟")},
    {"lab_version_5", 723, 78, QT_TRANSLATE_NOOP("FormNetTitle", "版本")},
    {"lab_temperature_2", 801, 90, QT_TRANSLATE_NOOP("FormNetTitle", "温度")},
    {"lab_elapsedtime_2", 891, 100, QT_TRANSLATE_NOOP("FormNetTitle", "运行时间")},
};

} // namespace

FormNetTitle::FormNetTitle(QWidget *parent)
    : QWidget(parent)
{
    initOverviewResources();
    setObjectName(QStringLiteral("FormNetTitle"));
    resize(1070, 30);
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("net_title_widget"));
    bar->setGeometry(0, 0, 1070, 30);
    bar->setStyleSheet(QStringLiteral("background-color: rgba(33, 34, 39, 1);color:#FFA9A9B7;border:none;"));
    for (const Column &c : kColumns) {
        QLabel *l = overviewLabel(bar, c.name, c.x, 0, c.width, 30, 9);
        l->setStyleSheet(QStringLiteral("background-color: rgba(33, 34, 39, 1);color:#FFA9A9B7;"));
        m_titles << l;
    }
    m_sort = new QComboBox(bar);
    m_sort->setObjectName(QStringLiteral("sort_comboBox"));
    m_sort->setGeometry(990, 5, 60, 20);
    m_sort->setFont(QFont(QStringLiteral("微软雅黑"), 8));
    m_sort->setCursor(Qt::PointingHandCursor);
    m_sort->setFocusPolicy(Qt::NoFocus);
    // Three empty entries hold the places: setItemText() in retranslate() changes existing entries
    // and adds none.
    m_sort->addItems({QString(), QString(), QString()});
    retranslate();
    // Connected only after the box is filled, since adding the first entry moves the index from -1
    // to 0 and would be sent out as a choice.
    connect(m_sort, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormNetTitle::on_sort_comboBox_currentIndexChanged);

    setMinimumHeight(int(30 * adjScale));
    // The scaling comes before initStyle(), which ends in fitSortBox(); that sets a geometry
    // already multiplied by adjScale.
    scalePageChildren(this);
    initStyle();
}

void FormNetTitle::initStyle()
{
    // The arg() calls fill the lowest number first, so the values go to %1, %2 and %3, although %3
    // stands before %2 in the text.
    m_sort->setStyleSheet(
        // The list's frame as dark as its items, whose light grey would not read on a light one.
        QStringLiteral("QComboBox{margin:2px;background-color:#FF1E1E24;color:#FFA9A9B7;}"
                       "QComboBox QWidget{background-color:#FF1E1E24;}"
                       "QComboBox::drop-down{border:none;width:%1px;height:%1px;}"
                       "QComboBox::down-arrow{image:url(:/new/prefix1/pic/010.png);width:%1px;height:%1px;}"
                       "QComboBox QAbstractItemView{background-color:#FF1E1E24;color:#FFA9A9B7;outline:0px;"
                       "selection-background-color:rgba(124, 137, 250, 0.40);font-size:%3px;}"
                       "QComboBox QAbstractItemView::item{height:%2px;width:%2px;}"
                       "QComboBox QAbstractScrollArea QScrollBar:vertical{width:40px;}")
            .arg(15 * adjScale)
            .arg(20 * adjScale)
            .arg(11 * adjScale));
    auto *view = new QListView(m_sort);
    view->setCursor(Qt::PointingHandCursor);
    m_sort->setView(view);
    fitSortBox();
}

void FormNetTitle::fitSortBox()
{
    // Wide enough for its longest entry beside the arrow, in either language; its right edge stays
    // where it is, and it grows left no further than the uptime title leaves room.
    const QFontMetrics metrics(m_sort->font());
    int widest = 0;
    for (int i = 0; i < m_sort->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(m_sort->itemText(i)));
    // The 15 is the arrow's width from the style sheet. At adjScale 1 a text 20 wide gives 20 + 15
    // + 16 = 51 and a left edge at 1009; one 80 wide would give 111 and is held at 85, with the
    // left edge at 975.
    const int w = qBound(int(45 * adjScale), widest + int(15 * adjScale) + 16, int(85 * adjScale));
    const int right = int(1060 * adjScale);
    m_sort->setGeometry(right - w, int(5 * adjScale), w, int(20 * adjScale));
}

void FormNetTitle::retranslate()
{
    // Labels and columns are paired by index, so m_titles must keep the order of kColumns.
    for (int i = 0; i < m_titles.size(); ++i)
        m_titles.at(i)->setText(tr(kColumns[i].title));
    m_sort->setItemText(0, tr("Default"));
    m_sort->setItemText(1, tr("Ascending"));
    m_sort->setItemText(2, tr("Descending"));
}

void FormNetTitle::resetSort()
{
    m_sort->setCurrentIndex(0);
}

void FormNetTitle::updateSortVisibility()
{
    m_sort->setVisible(g_workMode != 3);
}

void FormNetTitle::on_sort_comboBox_currentIndexChanged(int index)
{
    emit sendSortIndex(index);
}

bool FormNetTitle::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        fitSortBox();
    }
    return QWidget::event(event);
}
