/*
 * Builds one row of the add-device dialog and reports a click on its add button together with the
 * stored type and catalogue text. The constructor creates the children at design size, scales
 * them, and only then fixes column widths and button sizes. The setters write straight into the
 * labels; type, model, count and catalogue text are also kept as members for the getters and the
 * signal.
 */
#include "offline/formadddev.h"

#include "app/appglobals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace {

// The row's own scaling: a little larger than the dialog around it.
void scaleRow(QWidget *row)
{
    // Geometry grows by 1.3 but fonts only by 1.1, on top of the screen scale. At scale 1 the 1150
    // by 40 row becomes 1495 by 52.
    const double s = 1.3 * newAdjScale;
    for (QWidget *w : row->findChildren<QWidget *>()) {
        // This is the line edit inside a Qt spin box, which the spin box places itself.
        if (w->objectName() == QLatin1String("qt_spinbox_lineedit"))
            continue;
        const QRect g = w->geometry();
        w->setGeometry(int(g.x() * s), int(g.y() * s), int(g.width() * s), int(g.height() * s));
        QFont font = w->font();
        // A QFont has either a pixel or a point size and reports -1 for the other, so one branch
        // applies. Sizes round up: 9 points at scale 1 give 9.9, set as 10.
        if (font.pixelSize() > 0)
            font.setPixelSize(int(std::ceil(font.pixelSize() * newAdjScale * 1.1)));
        else if (font.pointSize() > 0)
            font.setPointSize(int(std::ceil(font.pointSize() * newAdjFontScale * 1.1)));
        w->setFont(font);
    }
    row->resize(int(row->width() * s), int(row->height() * s));
}

} // namespace

FormAddDev::FormAddDev(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormAddDev"));
    resize(1150, 40);
    setAttribute(Qt::WA_StyledBackground);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QFont font(QStringLiteral("微软雅黑"), 9);
    // The object name is set here for each label; the click connection further down relies on the
    // names of the buttons in the same way.
    const auto label = [&](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(font);
        l->setWordWrap(true);
        // The row draws its line once across its width.
        l->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        row->addWidget(l);
        return l;
    };
    m_icon = label("icon_lab");
    m_typeLab = label("type_lab");
    m_brand = label("brand_lab");
    m_describe = label("describe_lab");
    m_countLab = label("count_lab");

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("horizontalWidget"));

    auto *box = new QHBoxLayout(buttons);
    box->setContentsMargins(0, 0, 0, 0);
    m_detail = new QPushButton(buttons);
    m_detail->setObjectName(QStringLiteral("detail_bt"));
    m_add = new QPushButton(buttons);
    m_add->setObjectName(QStringLiteral("add_bt"));
    for (QPushButton *b : {m_detail, m_add}) {
        b->setCursor(Qt::PointingHandCursor);
        // Reached by Tab, a keyboard path to add a device; a click gives no focus for a later Space.
        b->setFocusPolicy(Qt::TabFocus);
        b->setFont(font);
        box->addWidget(b, 0, Qt::AlignCenter);
    }
    row->addWidget(buttons);
    retranslate();
    // Connects add_bt to on_add_bt_clicked by object name, so it has to run once the children
    // exist and are named. Renaming only the button or only the slot leaves the click without
    // effect.
    QMetaObject::connectSlotsByName(this);

    scaleRow(this);
    // Fixed sizes follow scaleRow so that they have the last word; they leave out its factor of
    // 1.3. A width of 170 at scale 1.5 becomes 255. Widths are read by column index, so both lists
    // must keep the same order and length.
    const QList<int> widths = columnWidths();
    const QList<QWidget *> columns{m_icon, m_typeLab, m_brand, m_describe, m_countLab, buttons};
    for (int i = 0; i < columns.size(); ++i)
        columns.at(i)->setFixedWidth(int(widths.at(i) * newAdjScale));
    m_icon->setFixedHeight(int(46 * newAdjScale));
    const QString radius = QString::number(15 * newAdjScale);
    for (QPushButton *b : {m_detail, m_add}) {
        b->setFixedSize(int(55 * adjScale), int(30 * newAdjScale));
        b->setStyleSheet(
            QStringLiteral("QPushButton {background-color: rgba(93, 56, 253, "
                           "0.7);border-radius:%1px;color:white;border:none}QPushButton:hover  "
                           "{background-color: rgba(93, 56, 253,1);color: white;border-radius:%1px;}"
                           "QPushButton:focus{background-color: rgba(93, 56, 253,1);border:%2px solid white;}")
                .arg(radius, QString::number(qMax(1, int(2 * newAdjScale)))));
    }
    m_detail->hide();
    // The QWidget rule also applies to child widgets, which is why the labels and the button box
    // carry their own style without a border.
    setStyleSheet(QStringLiteral(
        "QWidget{border-bottom:1px solid rgb(10,10,10);background-color:rgb(61,61,70);color:white;}"));
    // The button box and buttons draw no row line of their own.
    buttons->setStyleSheet(QStringLiteral("QWidget{border:none;}"));
    m_add->setStyleSheet(m_add->styleSheet());
}

QList<int> FormAddDev::columnWidths()
{
    // The six widths add up to 1150, the design width the constructor gives the row.
    return {170, 200, 200, 320, 100, 160};
}

void FormAddDev::retranslate()
{
    m_detail->setText(tr("详情"));
    m_add->setText(tr("添加"));
}

void FormAddDev::changeEvent(QEvent *event)
{
    // Only the button texts are translated here; the label texts stay as the setters left them.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void FormAddDev::setIconPath(const QString &path)
{
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path)) {
        m_icon->clear();
        return;
    }
    // The constructor fixed the label's size, 170 by 46 at scale 1. A picture of 340 by 46 shrinks
    // to 170 by 23, keeping its proportions; a smaller one is not enlarged.
    const QSize room = m_icon->size();
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setPixmap(picture);
}

void FormAddDev::setJson(const QString &text)
{
    m_json = text;
    // Writes the number, not the text last given to setCount.
    m_countLab->setText(QString::number(m_count));
}

void FormAddDev::setModel(const QString &model)
{
    m_model = model;
    m_typeLab->setText(model);
}

void FormAddDev::setBrand(const QString &brand)
{
    m_brand->setText(brand);
}

void FormAddDev::setDescribe(const QString &describe)
{
    m_describe->setText(describe);
}

void FormAddDev::setCount(const QString &count)
{
    // Text that is no integer stores 0 but is still shown as given, until setJson writes the
    // number over it.
    m_count = count.toInt();
    m_countLab->setText(count);
}

void FormAddDev::on_add_bt_clicked()
{
    // Sends the values held at the moment of the click; the count in the row does not change here.
    emit signal_addDev(m_type, m_json);
}

void FormAddDev::on_detail_bt_clicked() {}
