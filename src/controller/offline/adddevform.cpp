/*
 * Builds the catalogue panel for adding offline devices and shows how many of each model the
 * project holds. The constructor creates the widgets at design size, scales them, then reads the
 * catalogue into one button, one list page and a set of rows per type. Choosing a type, whether by
 * mouse, showForType or a search hit, goes through a button's click to selectTypeButton. An add
 * request starts in a row and is passed on as signal_addDev; the project is not changed here. The
 * counts live in m_models, either recounted from OfflineData or stepped by one.
 */
#include "offline/adddevform.h"

#include "app/appglobals.h"
#include "app/delaymsec.h"
#include "shell/comboboxdelegate.h"
#include "shell/dialogkeys.h"
#include "offline/formadddev.h"
#include "offline/mylineedit.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlinedata.h"
#include "offline/offlineguiresources.h"
#include "shell/loadingform.h"
#include "shell/panelfit.h"
#include "shell/widgethelpers.h"

#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

// Plain pointers to the widgets that buildForm creates. Qt's parent tree owns the widgets
// themselves, so deleting this struct frees only the pointers and the heading list.
struct AddDevForm::Form
{
    QWidget *centralwidget = nullptr;
    QVBoxLayout *centralLayout = nullptr;
    QWidget *title_widget = nullptr;
    QLabel *title_name_le = nullptr;
    QPushButton *close_bt = nullptr;
    QWidget *widget = nullptr;
    MyLineEdit *lineEdit = nullptr;
    QPushButton *search_bt = nullptr;
    QLabel *label_2 = nullptr;
    QWidget *typeWidget = nullptr;
    QVBoxLayout *typeLayout = nullptr;
    QWidget *horizontalWidget = nullptr;
    QList<QLabel *> headings; // label_3 to label_7
    QStackedWidget *stackedWidget = nullptr;
};

namespace {

// Design sizes in pixels before newAdjScale is applied. The page area starts at x 230, so 230 +
// 1150 = 1380 leaves the same 20 pixels on the right of 1400 as the type column has on its left.
constexpr int kWidth = 1400;
constexpr int kHeight = 858;
constexpr int kStackWidth = 1150;

// The two button styles differ in background only; selectTypeButton swaps the whole sheet, so a
// border change has to be made in both.
const QString kTypeStyle = QStringLiteral(
    "border:1px solid rgb(10,10,10);background-color:rgb(52,52,62);border-top:none;border-right:none;");
const QString kTypeSelectedStyle = QStringLiteral(
    "background-color: #FF5E39FE;border:1px solid rgb(10,10,10);border-top:none;border-right:none;");
// The look a row gets when its search highlight ends. It replaces the whole sheet of the row, so
// it must hold everything kRowFoundStyle sets.
const QString kRowStyle = QStringLiteral(
    "QWidget{border-bottom:1px solid rgb(10,10,10);background-color:rgb(61,61,70);color:white;}");
const QString kRowFoundStyle = QStringLiteral(
    "QWidget{border-bottom:1px solid rgb(10,10,10);background-color:rgb(95,95,108);color:white;}");

// One drag for every instance, as only one can be under the pointer.
bool g_dragging = false;
// Pointer position on the screen minus the panel's pos() at the press; it has meaning only while
// g_dragging is true.
QPoint g_dragOffset;

// Number text for style sheets. QString::number keeps fractions and writes a point in every
// locale, so 15 * 1.25 gives "18.75", which a sheet can parse.
QString px(double value)
{
    return QString::number(value);
}

} // namespace

// The order of the steps counts: initCompleter needs the search line from buildForm, applySizes
// places m_loading and so needs it created, and loadCatalogue fills the completer's model.
AddDevForm::AddDevForm(QWidget *parent, const QString &catalogueRoot)
    : QWidget(parent)
    , ui(new Form)
{
    initOfflineGuiResources();
    buildForm();
    initCompleter();
    const int closeSide = int(20 * newAdjScale);
    ui->close_bt->setIcon(QIcon(QStringLiteral(":/offline/offlinePic/close.png")));
    ui->close_bt->setIconSize(QSize(closeSide, closeSide));
    // Only the title label is watched for dragging; eventFilter moves the whole panel from the
    // mouse events that land on it.
    ui->title_name_le->installEventFilter(this);
    // Drawn over the main window's page: while open, that page takes no key or click.
    DialogKeys::holdWindow(this);
    retranslate();

    m_loading = new LoadingForm(this);
    m_loading->initLoading(5,
                           g_isChinese ? QStringLiteral("设备超时未响应")
                                       : QStringLiteral("Device timed out and did not respond"),
                           false);
    m_loading->hide();

    // Sized before the rows exist: the rows scale themselves.
    applySizes();
    loadCatalogue(catalogueRoot.isEmpty() ? OfflineCatalogue::defaultRoot() : catalogueRoot);
    PanelFit::fitInside(this);
}

// The completer was created without a parent, so it is deleted here, and its popup goes with it.
// The widgets follow later, when the QWidget base deletes its children.
AddDevForm::~AddDevForm()
{
    delete m_completer;
    delete ui;
}

QStackedWidget *AddDevForm::pages() const
{
    return ui->stackedWidget;
}

MyLineEdit *AddDevForm::searchLine() const
{
    return ui->lineEdit;
}

// Creates everything at the unscaled design size; applySizes does the scaling afterwards. The
// object names are more than labels: the sheet in applySizes selects by them, eventFilter compares
// one, and the slots are connected through them.
void AddDevForm::buildForm()
{
    setObjectName(QStringLiteral("AddDevForm"));
    resize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ui->centralwidget = new QWidget(this);
    ui->centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui->centralwidget->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(ui->centralwidget);
    ui->centralLayout = new QVBoxLayout(ui->centralwidget);
    ui->centralLayout->setContentsMargins(0, 0, 0, 0);
    ui->centralLayout->setSpacing(0);

    ui->title_widget = new QWidget(ui->centralwidget);
    ui->title_widget->setObjectName(QStringLiteral("title_widget"));
    auto *titleRow = new QHBoxLayout(ui->title_widget);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    ui->title_name_le = new QLabel(ui->title_widget);
    ui->title_name_le->setObjectName(QStringLiteral("title_name_le"));
    ui->title_name_le->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    titleRow->addWidget(ui->title_name_le, 1);
    ui->close_bt = new QPushButton(ui->title_widget);
    ui->close_bt->setObjectName(QStringLiteral("close_bt"));
    ui->close_bt->setCursor(Qt::PointingHandCursor);
    // Reached by Tab (a click gives it no focus for a later Space).
    ui->close_bt->setFocusPolicy(Qt::TabFocus);
    titleRow->addWidget(ui->close_bt);
    ui->centralLayout->addWidget(ui->title_widget);

    // The body's least height is 858 - 45 - 30 = 783: the panel without its title bar and without
    // the bottom margin that applySizes sets.
    ui->widget = new QWidget;
    ui->widget->setObjectName(QStringLiteral("widget"));
    // Laid out at fixed places: it scrolls when the panel is smaller than designed.
    ui->widget->setMinimumSize(kWidth, kHeight - 45 - 30);
    ui->centralLayout->addWidget(PanelFit::scrollingBody(ui->centralwidget, ui->widget), 1);
    QWidget *body = ui->widget;
    const QFont font(QStringLiteral("微软雅黑"), 11);

    ui->lineEdit = new MyLineEdit(body);
    ui->lineEdit->setObjectName(QStringLiteral("lineEdit"));
    ui->lineEdit->setGeometry(1063, 14, 231, 31);
    ui->lineEdit->setFont(font);
    ui->search_bt = new QPushButton(body);
    ui->search_bt->setObjectName(QStringLiteral("search_bt"));
    ui->search_bt->setGeometry(1300, 21, 21, 20);
    ui->search_bt->setCursor(Qt::PointingHandCursor);
    // Without focus of its own, the button leaves the keyboard focus where it was when clicked,
    // normally in the search line.
    ui->search_bt->setFocusPolicy(Qt::NoFocus);
    ui->search_bt->setStyleSheet(QStringLiteral(
        "border:none;border-image:url(:/offline/offlinePic/search.png);background:transparent;"));

    ui->label_2 = new QLabel(body);
    ui->label_2->setObjectName(QStringLiteral("label_2"));
    ui->label_2->setGeometry(20, 61, 210, 50);
    ui->label_2->setAlignment(Qt::AlignCenter);
    ui->label_2->setFont(font);

    ui->typeWidget = new QWidget(body);
    ui->typeWidget->setObjectName(QStringLiteral("typeWidget"));
    ui->typeWidget->setGeometry(20, 111, 210, 481);
    ui->typeLayout = new QVBoxLayout(ui->typeWidget);
    ui->typeLayout->setContentsMargins(0, 0, 0, 0);
    ui->typeLayout->setSpacing(0);

    ui->horizontalWidget = new QWidget(body);
    ui->horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
    ui->horizontalWidget->setGeometry(230, 61, kStackWidth, 50);
    auto *headings = new QHBoxLayout(ui->horizontalWidget);
    headings->setContentsMargins(0, 0, 0, 0);
    headings->setSpacing(0);
    // Taken from the row class so that the headings stand exactly over the row columns. At least
    // six widths are needed: five for the labels and one for the buttons column.
    const QList<int> widths = FormAddDev::columnWidths();
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(ui->horizontalWidget);
        label->setObjectName(QStringLiteral("label_%1").arg(i + 3));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        label->setFixedWidth(widths.at(i));
        headings->addWidget(label);
        ui->headings.append(label);
    }
    // An empty box as wide as the rows' buttons; it fills the heading row up to its end, as that
    // column has no title.
    auto *buttonsBox = new QWidget(ui->horizontalWidget);
    buttonsBox->setObjectName(QStringLiteral("horizontalWidget1"));
    buttonsBox->setFixedWidth(widths.at(5));
    headings->addWidget(buttonsBox);

    ui->stackedWidget = new QStackedWidget(body);
    ui->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    ui->stackedWidget->setGeometry(230, 110, kStackWidth, 650);
    // Connects on_close_bt_clicked and on_search_bt_clicked to the buttons of those names, so it
    // must come after the names are set. Connecting them again by hand would run them twice per
    // click. The type button and completer handlers are not declared as slots and are connected
    // explicitly.
    QMetaObject::connectSlotsByName(this);
}

// Covers the title and the headings only. Type names and row texts come from the catalogue and are
// set once, in the language g_isChinese gives when the rows are made.
void AddDevForm::retranslate()
{
    ui->title_name_le->setText(tr("添加离线设备"));
    ui->label_2->setText(tr("设备类型"));
    const QStringList headings{tr("图标"), tr("型号"), tr("品牌"), tr("描述"), tr("数量")};
    // The texts stand in the order of the labels, and the loop runs over the labels: a further
    // heading needs a further text in the list above.
    for (int i = 0; i < ui->headings.size(); ++i)
        ui->headings.at(i)->setText(headings.at(i));
}

void AddDevForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sets up the suggestions with an empty list, which loadCatalogue fills later. Typed text may
// match anywhere in an entry, in either case. A chosen entry is handed to on_completer_activated
// as text, so an entry leads to its row only if it contains the model code.
void AddDevForm::initCompleter()
{
    m_completer = new QCompleter(QStringList());
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    auto *popup = new QListView;
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    popup->setItemDelegate(new ComboBoxDelegate(popup));
    const double s = newAdjScale;
    popup->setStyleSheet(
        QStringLiteral(
            "QListView{background-color:rgb(33,33,38);color:white;border:1px solid rgb(10,10,10);"
            "font-family:微软雅黑;font-size:%1px;outline:none;}"
            "QListView::item{padding-left:%2px;}"
            "QListView::item:selected,QListView::item:hover{background-color:rgb(52,54,59);color:white;}"
            "QScrollBar:vertical{width:%3px;background:transparent;margin:0px;}"
            "QScrollBar:horizontal{height:%3px;background:transparent;margin:0px;}"
            "QScrollBar::handle:vertical{background:#FF484848;border-radius:%4px;min-height:%5px;}"
            "QScrollBar::handle:horizontal{background:#FF484848;border-radius:%4px;min-width:%5px;}"
            "QScrollBar::handle:hover{background:#FF606060;}"
            "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
            "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
            .arg(px(15 * s), px(4 * s), px(8 * s), px(4 * s), px(60 * s)));
    m_completer->setPopup(popup);
    ui->lineEdit->setCompleter(m_completer);
    // The signal also exists with a model index; the overload picks the one that carries the text.
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &AddDevForm::on_completer_activated);
    // Enter takes the same way as the search button, with whatever the line holds, chosen from the
    // list or not.
    connect(ui->lineEdit, &MyLineEdit::returnPressed, this, &AddDevForm::on_search_bt_clicked);
}

// Makes a button and a page for each type and a row for each model, gathering the search entries
// on the way. Button and page are tied together through m_pages, and m_typeButtons keeps the
// catalogue's order, which the pointer-keyed map does not.
void AddDevForm::loadCatalogue(const QString &root)
{
    const QList<CatalogueType> types = OfflineCatalogue(root).loadCatalogue(10);
    QFont font(QStringLiteral("微软雅黑"));
    // A point size must be above zero, so a very small font scale still gives 1.
    font.setPointSize(qMax(1, int(12 * newAdjFontScale)));
    for (const CatalogueType &type : types) {
        m_typeName = type.displayName(g_isChinese);
        auto *button = new QPushButton;
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        button->setText(m_typeName);
        button->setStyleSheet(kTypeStyle);
        button->setFixedHeight(int(50 * newAdjScale));
        button->setCursor(Qt::PointingHandCursor);
        // showForType finds the button by this name: type 3 becomes "3:bt". Both places must build
        // it alike.
        button->setObjectName(QString::number(type.type) + QStringLiteral(":bt"));
        connect(button, &QPushButton::clicked, this, &AddDevForm::on_typeBt_clicked);
        ui->typeLayout->addWidget(button);
        m_typeButtons.append(button);

        auto *page = new QListWidget;
        page->setObjectName(QString::number(type.type) + QStringLiteral(":listwidget"));
        page->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page->setStyleSheet(QStringLiteral("border:none;"));
        ui->stackedWidget->addWidget(page);
        m_pages.insert(button, page);

        for (const CatalogueModel &model : type.models) {
            addModelRow(page, type.type, model);
            m_searchList.append(OfflineCatalogue::searchText(type, model, g_isChinese));
        }
    }
    // Takes up the space left over, so that a few buttons stay together at the top of the column.
    ui->typeLayout->addStretch();
    // A completer built from a string list already has a QStringListModel, so normally the list is
    // just replaced in it. Otherwise a new model is made with the completer as its owner.
    if (auto *model = qobject_cast<QStringListModel *>(m_completer->model()))
        model->setStringList(m_searchList);
    else
        m_completer->setModel(new QStringListModel(m_searchList, m_completer));
}

// Creates one row, fills it from the model and places it in the page as an item widget. Count, row
// and model code are tied together in m_models.
void AddDevForm::addModelRow(QListWidget *page, int type, const CatalogueModel &model)
{
    auto *item = new QListWidgetItem;
    auto *row = new FormAddDev(this);
    // Copied for the lambda, because model belongs to loadCatalogue's local list and is gone by
    // the time the user clicks.
    const QStringList dspTexts = model.dspTexts;
    connect(row, &FormAddDev::signal_addDev, this,
            [this, dspTexts](int t, QString jsonString) { emit signal_addDev(t, jsonString, dspTexts); });
    row->setType(type);
    row->setIconPath(model.picturePath);
    row->setJson(model.handOnText);
    row->setModel(model.devModel);
    // The count starts at 0. If a model code occurs twice, the later row replaces the earlier one
    // here, which is why the count methods walk the pages to reach the rows.
    m_models.insert(model.devModel, qMakePair(row, 0));
    row->setDescribe(model.describe(g_isChinese));
    row->setBrand(model.brand(g_isChinese));
    // Row and item must agree in height, or rows would overlap or leave gaps. At a scale of 0.8
    // both are 40 pixels high and the row is 920 wide.
    row->setFixedSize(int(kStackWidth * newAdjScale), int(50 * newAdjScale));
    item->setSizeHint(QSize(int(400 * newAdjScale), int(50 * newAdjScale)));
    // The item has to be in the list before a widget can be set for it; from then on the list owns
    // the row.
    page->addItem(item);
    page->setItemWidget(item, row);
}

// Scales the whole tree first, then sets the sizes and sheets that need exact values. Fractions
// are cut off: at a scale of 1.5 the title bar is 67 pixels high (from 67.5) and the panel 2100 by
// 1287.
void AddDevForm::applySizes()
{
    const double s = newAdjScale;
    scaleWidgetTree(this, float(s), float(newAdjFontScale));
    ui->title_widget->setFixedHeight(int(45 * s));
    ui->title_name_le->setFixedHeight(int(45 * s));
    ui->close_bt->setFixedSize(int(58 * s), int(45 * s));
    // Placed below the title bar, so that the close button stays uncovered while the overlay is
    // shown.
    m_loading->setGeometry(0, int(45 * s), int(kWidth * s), int(kHeight * s));
    resize(int(kWidth * s), int(kHeight * s));
    // The label's own sheet wins over the panel's, which would otherwise make this text white on
    // the light title bar.
    ui->title_name_le->setStyleSheet(
        QStringLiteral("background-color:transparent;color:black;border:none;border-top-left-radius: "
                       "%2px;border-top-right-radius: %2px;padding-left:%1px")
            .arg(px(20 * s), px(30 * s)));
    // Without a window type among the flags, a panel that has a parent remains its child. The
    // translucent background lets the page behind show outside the rounded corners.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // As high as the corner radius, so that the square edge of the body does not cover the rounded
    // lower corners.
    ui->centralLayout->setContentsMargins(0, 0, 0, int(30 * s));
    // The panel's frame and rounded corners on the panel only; its children keep their own look.
    ui->centralwidget->setStyleSheet(
        QStringLiteral("#centralwidget{border:1px solid rgb(10,10,10);background-color:rgba(33,33,38, 1);"
                       "border-radius:%1px;}QWidget{color:white;}"
                       "#title_widget{background-color:rgb(230,230,235);border-top-left-radius:%1px;"
                       "border-top-right-radius:%1px;}"
                       "#close_bt{border:none;background:transparent;}"
                       "#close_bt:focus{border:%3px solid #FF5E39FE;border-top-right-radius:%1px;}"
                       "#lineEdit{background-color:rgb(52,52,62);border:1px solid rgb(10,10,10);"
                       "border-radius:%2px;padding-left:%2px;}"
                       "#label_2,#horizontalWidget{background-color:rgb(52,52,62);}"
                       "#stackedWidget{background-color:rgb(61,61,70);}")
            .arg(px(30 * s), px(6 * s), px(qMax(1.0, 2 * s))));
    // Makes these two plain widgets paint the backgrounds that the sheet above gives them by name.
    ui->title_widget->setAttribute(Qt::WA_StyledBackground);
    ui->horizontalWidget->setAttribute(Qt::WA_StyledBackground);
}

// Marks one button, resets the others and brings up the page tied to it. A button without a page
// changes only the styles.
void AddDevForm::selectTypeButton(QPushButton *button)
{
    for (QPushButton *b : qAsConst(m_typeButtons))
        b->setStyleSheet(b == button ? kTypeSelectedStyle : kTypeStyle);
    QListWidget *page = m_pages.value(button);
    if (page && ui->stackedWidget->indexOf(page) >= 0)
        ui->stackedWidget->setCurrentWidget(page);
}

// Relies on sender(), so it does nothing when called directly. Code that wants to choose a type
// calls click() on the button instead.
void AddDevForm::on_typeBt_clicked()
{
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        selectTypeButton(button);
}

// Selects the type, places the panel, shows it and then recounts. A type that the catalogue does
// not have leaves the current page as it is.
void AddDevForm::showForType(QWidget *host, int type)
{
    const QString name = QString::number(type) + QStringLiteral(":bt");
    for (QPushButton *b : qAsConst(m_typeButtons)) {
        if (b->objectName() == name) {
            b->click();
            break;
        }
    }
    // For a host 1920 wide and a panel 1400 wide, x becomes 260. Without a host the panel stays
    // where it was.
    if (host)
        move((host->width() - width()) / 2, (host->height() - height()) / 2);
    raise();
    show();
    // The panel may be deleted during the wait, so its members are touched again only if the
    // pointer still holds.
    QPointer<AddDevForm> self(this);
    delayMsec(10);
    if (self)
        refreshDevCounts();
}

// Only hides the panel: pages, counts and position are kept for the next showForType.
void AddDevForm::on_close_bt_clicked()
{
    hide();
}

void AddDevForm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the panel, as its close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_close_bt_clicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddDevForm::on_search_bt_clicked()
{
    on_completer_activated(ui->lineEdit->text());
}

// Goes through the types in catalogue order and stops at the first hit. Case does not matter: the
// text "ab12 mixer" finds the code "AB12". Without a hit nothing changes.
void AddDevForm::on_completer_activated(const QString &text)
{
    if (text.isEmpty())
        return;
    for (QPushButton *button : qAsConst(m_typeButtons)) {
        QListWidget *page = m_pages.value(button);
        if (!page)
            continue;
        for (int i = 0; i < page->count(); ++i) {
            QListWidgetItem *item = page->item(i);
            auto *row = qobject_cast<FormAddDev *>(page->itemWidget(item));
            // The model code must lie within the text: a fragment of a code finds nothing.
            if (!row || row->model().isEmpty() || !text.contains(row->model(), Qt::CaseInsensitive))
                continue;
            // click() runs selectTypeButton before it returns, so the row's page is already the
            // current one when its scroll range is read. A page that fits needs no scrolling.
            button->click();
            if (page->verticalScrollBar()->maximum() > 0)
                page->scrollToItem(item, QAbstractItemView::PositionAtCenter);
            row->setStyleSheet(kRowFoundStyle);
            // With the row as its context the timer dies with the row, so the normal look is set
            // only on a row that still exists.
            QPointer<FormAddDev> found(row);
            QTimer::singleShot(3000, row, [found] {
                if (found)
                    found->setStyleSheet(kRowStyle);
            });
            return;
        }
    }
}

// Recounts from nothing in three passes: all counts to 0, one step per project device, then the
// numbers into the rows. Devices whose model is not in the catalogue are passed over, and models
// without devices show 0.
void AddDevForm::refreshDevCounts()
{
    for (auto it = m_models.begin(); it != m_models.end(); ++it)
        it->second = 0;
    for (const Device_t *dev : *OfflineData::instance()->deviceList()) {
        auto it = m_models.find(dev->devModel);
        if (it != m_models.end())
            ++it->second;
    }
    for (QListWidget *page : qAsConst(m_pages)) {
        for (int i = 0; i < page->count(); ++i) {
            if (auto *row = qobject_cast<FormAddDev *>(page->itemWidget(page->item(i))))
                row->setCount(QString::number(m_models.value(row->model()).second));
        }
    }
}

// Steps a count without reading the project; an unknown model is ignored. There is no lower limit,
// so a removal must belong to a device that was counted. A device already included by
// refreshDevCounts must not be added here again, or it counts twice until the next recount.
void AddDevForm::changeTypeCount(const QString &model, bool add)
{
    auto it = m_models.find(model);
    if (it == m_models.end())
        return;
    it->second += add ? 1 : -1;
    const QString text = QString::number(it->second);
    // Every row with this code is updated, as m_models remembers only one of them.
    for (QListWidget *page : qAsConst(m_pages)) {
        for (int i = 0; i < page->count(); ++i) {
            auto *row = qobject_cast<FormAddDev *>(page->itemWidget(page->item(i)));
            if (row && row->model() == model)
                row->setCount(text);
        }
    }
}

// Sets time and text before the overlay appears and returns only after a further 100 ms. Nothing
// of the panel is used after that wait, so no guard like the one in showForType is needed.
void AddDevForm::showLoading(int seconds, const QString &text)
{
    m_loading->setCountdown(seconds);
    m_loading->setText(text);
    m_loading->raise();
    m_loading->show();
    delayMsec(100);
}

void AddDevForm::hideLoading()
{
    m_loading->hideLoading();
}

// Moves the panel by its title label. Each event is still passed on to the base class, so the
// label gets its mouse events as usual.
bool AddDevForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() != QLatin1String("title_name_le"))
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    // The cast holds because the check above lets only the three mouse event types through.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            g_dragging = true;
            // With the pointer at (700, 300) and the panel at (260, 100) the offset is (440, 200);
            // moving the pointer to (710, 300) then puts the panel at (270, 100). The parent's own
            // origin cancels out.
            g_dragOffset = mouse->globalPos() - pos();
        }
        break;
    case QEvent::MouseButtonRelease:
        g_dragging = false;
        break;
    case QEvent::MouseMove:
        // A move event reports held buttons through buttons(), not button(). Testing it also keeps
        // the panel still if the release never arrived here.
        if (g_dragging && (mouse->buttons() & Qt::LeftButton)) {
            QPoint to = mouse->globalPos() - g_dragOffset;
            if (QWidget *host = parentWidget()) {
                // Keeps a part of the panel within reach. For a host of 1920 by 1080 at (0, 0), a
                // scale of 1 and a panel 1400 wide, x stays between -1250 and 1819 and y between 0
                // and 979, so the title bar cannot go above the top edge.
                const QRect r = host->geometry();
                const double s = newAdjScale;
                // The lower bound wins when the two cross.
                to.setX(qMax(int(r.left() - width() + 150 * s), qMin(to.x(), int(r.right() - 100 * s))));
                to.setY(qMax(r.top(), qMin(to.y(), int(r.bottom() - 100 * s))));
            }
            move(to);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
