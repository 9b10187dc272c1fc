/*
 * Builds three small widgets for a channel matrix in code: the header forms of its rows and
 * columns and a number-and-name list line. The constructors create the children, give them object
 * names and put them in layouts, with yahei(), lamp() and centred() supplying the shared fonts,
 * indicator buttons and centring wrappers. Sizes start as design values; the two header forms then
 * apply the global newAdjScale, and the column header also applies newAdjFontScale to its fonts.
 * Both scales are read once, during construction, so a form built earlier does not follow a later
 * change.
 */
#include "dsp/diagram/channelrowforms.h"

#include "app/appglobals.h"
#include "shell/custombutton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kGreyLamp[] = "image: url(:/pic/grey.png);\nbackground-color:transparent;\nborder:none;";

QFont yahei(int points)
{
    QFont f(QStringLiteral("Microsoft YaHei"));
    f.setPointSize(points);
    return f;
}

// The lamp is a flat button that shows a picture and starts grey. It takes no keyboard focus, so
// tabbing through the form passes over it.
QPushButton *lamp(QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("signal_bt"));
    b->setFixedSize(15, 15);
    b->setFont(yahei(11));
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QLatin1String(kGreyLamp));
    return b;
}

// Wraps child in a new widget with a stretch on both sides, which keeps it in the middle at its
// own width. Adding it to the layout makes the wrapper its parent, whatever parent it was created
// with.
QWidget *centred(QWidget *parent, const char *name, QWidget *child)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(child);
    l->addStretch();
    return w;
}

} // namespace

FormRecvList::FormRecvList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRecvList"));
    resize(400, 300);
    horizontalWidget = new QWidget(this);
    horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
    auto *l = new QHBoxLayout(horizontalWidget);
    l->setSpacing(5);
    l->setContentsMargins(0, 0, 0, 0);
    pushButton = new QPushButton(QStringLiteral("PushButton"), horizontalWidget);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedSize(180, 35);
    pushButton->setFont(yahei(12));
    signal_bt = lamp(horizontalWidget);
    l->addWidget(pushButton);
    l->addWidget(signal_bt);
    // The container is placed by hand because the form itself has no layout. The products are cut
    // to whole pixels: at a scale of 1.25 it becomes 262 by 43.
    horizontalWidget->setGeometry(0, 0, int(210 * newAdjScale), int(35 * newAdjScale));
}

FormSendList::FormSendList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSendList"));
    resize(50, 258);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    pushButton = new CustomButton(this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFont(yahei(9));
    label = new QLabel(tr("增益共享"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(yahei(9));
    checkBox = new QCheckBox(this);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    set0_bt = new QPushButton(QStringLiteral("Set 0"), this);
    set0_bt->setObjectName(QStringLiteral("set0_bt"));
    set0_bt->setFont(yahei(10));
    set0_bt->setStyleSheet(QStringLiteral("QPushButton{border-radius:0px;background-color:rgba(27,28,33,1);"
                                          "border:1px solid #444444;color:white;}QPushButton:hover{"
                                          "background-color:rgba(38,37,46,0.8);}"));
    signal_bt = lamp(this);
    v->addWidget(centred(this, "buttonWidget", pushButton));
    v->addWidget(label);
    v->addWidget(centred(this, "horizontalWidget_2", checkBox));
    v->addWidget(centred(this, "horizontalWidget", set0_bt));
    v->addWidget(centred(this, "horizontalWidget1", signal_bt));

    // Runs after the children are built and wrapped, since findChildren() searches recursively and
    // so reaches the ones inside the wrappers too. Widgets added below this loop would keep their
    // design size.
    for (QWidget *w : findChildren<QWidget *>()) {
        const QRect g = w->geometry();
        w->setGeometry(int(g.x() * newAdjScale), int(g.y() * newAdjScale), int(g.width() * newAdjScale),
                       int(g.height() * newAdjScale));
        QFont f = w->font();
        // A font sized in pixels reports a point size of -1 and is left as it is. The lower bound
        // of 1 matters because Qt rejects a point size of 0.
        if (f.pointSize() > 0) {
            f.setPointSize(qMax(1, int(f.pointSize() * newAdjFontScale)));
            w->setFont(f);
        }
    }
    // Fixed sizes are set again here because the loop's setGeometry() cannot move a widget beyond
    // its minimum and maximum size. At a scale of 1.25 the name button becomes 50 by 225.
    pushButton->setFixedSize(int(40 * newAdjScale), int(180 * newAdjScale));
    set0_bt->setFixedSize(int(45 * newAdjScale), int(25 * newAdjScale));
    signal_bt->setFixedSize(int(15 * newAdjScale), int(15 * newAdjScale));
    // One arg() call fills both %1 marks, so the indicator stays square. At a scale of 1.25 the
    // text reads 18.75px.
    checkBox->setStyleSheet(
        QStringLiteral("QCheckBox::indicator {width: %1px;height: %1px;  }"
                       "QCheckBox::indicator:unchecked {image: url(:/new/prefix1/pic/unclicked.png);}"
                       "QCheckBox::indicator:checked {image: url(:/new/prefix1/pic/clicked1.png);}")
            .arg(QString::number(15 * newAdjScale, 'g', 6)));
}

ChannelItemForm::ChannelItemForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChannelItemForm"));
    resize(400, 30);
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    auto *l = new QHBoxLayout(this);
    l->setSpacing(0);
    l->setContentsMargins(0, 0, 0, 0);
    num_lab = new QLabel(tr("序号"), this);
    num_lab->setObjectName(QStringLiteral("num_lab"));
    name_lab = new QLabel(tr("程式名称"), this);
    name_lab->setObjectName(QStringLiteral("name_lab"));
    for (QLabel *lab : {num_lab, name_lab}) {
        lab->setFont(yahei(12));
        lab->setAlignment(Qt::AlignCenter);
        l->addWidget(lab);
    }
}

void ChannelItemForm::setNum(int n)
{
    num_lab->setText(QString::number(n));
}

void ChannelItemForm::setName(const QString &name)
{
    name_lab->setText(name);
}

// The label is the only place the name is kept, so before the first setName() this returns the
// translated placeholder text.
QString ChannelItemForm::getName() const
{
    return name_lab->text();
}
