/*
 * Builds a dialog around a list whose row 0 is a fixed header, while row r from 1 on shows entry r
 * - 1 of the input or output name list. The button slots change the list returned by chosen() and
 * then call refreshList, which writes the names back into the row widgets; the rows hold no data
 * of their own. The list widget reports its selection through on_listWidget_currentRowChanged, and
 * the edit and delete slots read the stored row from there. A caller binds its lists with
 * setNameLists and then calls refreshList, because binding alone redraws nothing.
 */
#include "manageprogramform.h"

#include "app/appglobals.h"
#include "dsp/programs/core/programnames.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/mysnackbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One number-and-name row of the list.
class ProgramNameRow : public QWidget
{
public:
    // Both labels get the same stretch, so the number and name columns line up between the header
    // and the program rows.
    explicit ProgramNameRow(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        num = new QLabel(this);
        num->setObjectName(QStringLiteral("num_lab"));
        name = new QLabel(this);
        name->setObjectName(QStringLiteral("name_lab"));
        for (QLabel *l : {num, name}) {
            l->setAlignment(Qt::AlignCenter);
            layout->addWidget(l, 1);
        }
    }
    QLabel *num;
    QLabel *name;
};

// Null for a row outside the list. The static_cast relies on addRow being the place where item
// widgets are set; ProgramNameRow has no Q_OBJECT, so qobject_cast would not work here.
ProgramNameRow *rowWidget(const QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    return item ? static_cast<ProgramNameRow *>(list->itemWidget(item)) : nullptr;
}

} // namespace

ManageProgramForm::ManageProgramForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ManageProgramForm"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(570, 410);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(10, 10, 10, 10);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setStyleSheet(QStringLiteral("QListWidget{border:1px solid #999999;}"));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    // The stretches 8 and 2 share the width left by margins and spacing: at 570 that is 570 - 20 -
    // 20 = 530, about 424 for the list and 106 for the buttons, unless a minimum size needs more.
    layout->addWidget(m_list, 8);

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("verticalWidget"));
    column->setStyleSheet(
        QStringLiteral("QPushButton {background-color: rgba(255,255,255,1);border: 1px solid #999999;color: "
                       "black;}\nQPushButton:hover  {background-color: rgb(50,89,182);color: white;}"));
    auto *buttons = new QVBoxLayout(column);
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Sets the member through a pointer to it and scales the height, cut to a whole number and
    // kept at 1 or more.
    const auto button = [&](QPushButton **b, const char *name) {
        *b = new QPushButton(column);
        (*b)->setObjectName(QLatin1String(name));
        (*b)->setFixedHeight(qMax(1, int(30 * newAdjScale)));
        buttons->addWidget(*b);
    };
    button(&pb_add, "pb_add");
    button(&pb_edit, "pb_edit");
    button(&pb_delete, "pb_delete");
    button(&pb_export, "pb_export");
    button(&pb_import, "pb_import");
    button(&pb_export_all, "pb_export_all");
    button(&pb_convert, "pb_convert");
    button(&pb_import_all, "pb_import_all");
    buttons->addStretch(1);
    layout->addWidget(column, 2);
    pb_export_all->hide();
    pb_convert->hide();
    pb_import_all->hide();

    // The object names fit Qt's on_name_signal pattern, so adding a call to
    // QMetaObject::connectSlotsByName would connect these slots a second time.
    connect(pb_add, &QPushButton::clicked, this, &ManageProgramForm::on_pb_add_clicked);
    connect(pb_edit, &QPushButton::clicked, this, &ManageProgramForm::on_pb_edit_clicked);
    connect(pb_delete, &QPushButton::clicked, this, &ManageProgramForm::on_pb_delete_clicked);
    connect(pb_export, &QPushButton::clicked, this, &ManageProgramForm::on_pb_export_clicked);
    connect(pb_import, &QPushButton::clicked, this, &ManageProgramForm::on_pb_import_clicked);
    connect(pb_export_all, &QPushButton::clicked, this, &ManageProgramForm::on_pb_export_all_clicked);
    connect(pb_convert, &QPushButton::clicked, this, &ManageProgramForm::on_pb_convert_clicked);
    connect(pb_import_all, &QPushButton::clicked, this, &ManageProgramForm::on_pb_import_all_clicked);
    connect(m_list, &QListWidget::currentRowChanged, this,
            &ManageProgramForm::on_listWidget_currentRowChanged);

    m_snackbar = new MySnackbar(this);
    // The header has to be added first: the row arithmetic of the other methods, and the cursor
    // test in addRow, expect it at row 0.
    addRow(false);
    rowWidget(m_list, 0)->setStyleSheet(
        QStringLiteral("QWidget{background-color:rgb(27,28,33);color:white;}"));
    // Twenty spare rows start hidden; refreshList shows as many as it needs and adds more for a
    // longer list.
    for (int i = 0; i < 20; ++i)
        addRow(true);
    // Must come after the buttons and the header row exist, since it writes their texts.
    retranslate();
}

void ManageProgramForm::addRow(bool hidden)
{
    // Passing the list as parent appends the item at once, so count() below already includes it: 1
    // for the header, which keeps the normal cursor, and more for program rows.
    auto *item = new QListWidgetItem(m_list);
    item->setSizeHint(QSize(100, 30));
    auto *row = new ProgramNameRow(m_list);
    if (m_list->count() > 1)
        row->setCursor(Qt::PointingHandCursor);
    // The item must already be in the list for its widget and its hidden state to take effect.
    m_list->setItemWidget(item, row);
    item->setHidden(hidden);
}

// Stores the pointers without copying the names, so bound lists must outlive their use here or be
// replaced by another call. A null argument falls back to the dialog's own list, which keeps
// m_inputs and m_outputs non-null.
void ManageProgramForm::setNameLists(QStringList *inputNames, QStringList *outputNames)
{
    m_inputs = inputNames ? inputNames : &m_ownInputs;
    m_outputs = outputNames ? outputNames : &m_ownOutputs;
}

// Reads the label rather than the name list, so the result is as of the last refreshList.
QString ManageProgramForm::rowName(int row) const
{
    const ProgramNameRow *w = row >= 1 ? rowWidget(m_list, row) : nullptr;
    return w ? w->name->text() : QString();
}

// True for the header as well; false for a row outside the list.
bool ManageProgramForm::rowShown(int row) const
{
    const QListWidgetItem *item = m_list->item(row);
    return item && !item->isHidden();
}

void ManageProgramForm::refreshList(bool isInput)
{
    // Set before chosen() is called, because chosen() picks the list by this flag.
    m_isInput = isInput;
    const QStringList &names = chosen();
    const int rows = m_list->count() - 1;
    if (qMax(m_inputs->size(), m_outputs->size()) > rows) {
        // Adds what the chosen list lacks: 23 names with 20 program rows add 3. When only the
        // other list is longer, the count is zero or negative and the loop does nothing. Rows are
        // never removed, just hidden.
        for (int i = 0; i < names.size() - rows; ++i)
            addRow(true);
    }
    // Starts at 1 to leave the header alone; row 1 takes names.at(0).
    for (int r = 1; r < m_list->count(); ++r) {
        ProgramNameRow *w = rowWidget(m_list, r);
        const bool shown = r - 1 < names.size();
        m_list->item(r)->setHidden(!shown);
        if (shown) {
            w->num->setText(QString::number(r));
            w->name->setText(names.at(r - 1));
        }
    }
}

// Moves by half the difference in size: a 570 x 410 dialog with an over of 1920 x 1080 goes to
// (675, 335). With a null over the position is left as it is.
int ManageProgramForm::execCentered(QWidget *over)
{
    if (over)
        move((over->width() - width()) / 2, (over->height() - height()) / 2);
    return ModalScope::exec(this, this);
}

bool ManageProgramForm::checkProgramName(const QString &name)
{
    QString problem;
    // The leading :: picks the free function; without it this method would call itself. There is
    // no default case, so a new problem value needs its own text here.
    switch (::checkProgramName(name)) {
    case ProgramNameProblem::None:
        return false;
    case ProgramNameProblem::Empty:
        problem = tr("程式名不能为空");
        break;
    case ProgramNameProblem::TooLong:
        problem = tr("程式名不能超过40个字符");
        break;
    case ProgramNameProblem::BadCharacters:
        problem = tr("只能包含数字、字符或下划线");
        break;
    }
    m_snackbar->showMessage(problem, false, 0);
    return true;
}

// Writes *name only when it returns true, so callers can return on false without touching their
// list.
bool ManageProgramForm::askName(const QString &title, const QString &preset, QString *name)
{
    // Leaves the loop on cancel or on an accepted name. A refused name builds a new dialog that
    // starts from preset again, not from the refused text.
    for (;;) {
        QInputDialog dialog(nullptr);
        dialog.setObjectName(QStringLiteral("programNameDialog"));
        dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
        dialog.setWindowTitle(title);
        dialog.setLabelText(tr("只能包含数字、字符或下划线"));
        dialog.setTextValue(preset);
        if (ModalScope::exec(this, &dialog) != QDialog::Accepted)
            return false;
        if (!checkProgramName(dialog.textValue())) {
            *name = dialog.textValue();
            return true;
        }
    }
}

void ManageProgramForm::on_pb_add_clicked()
{
    QString name;
    if (!askName(tr("请输入增加的程式名"), QString(), &name))
        return;
    // The name goes to the end and is not compared with the others, so a repeated name becomes a
    // second entry. A 21st name also makes refreshList add a row to the first 20.
    chosen().append(name);
    refreshList(m_isInput);
    m_snackbar->showMessage(tr("增加成功"), true, 0);
}

void ManageProgramForm::on_pb_edit_clicked()
{
    // Covers both -1 (nothing selected) and 0 (the header).
    if (m_currentRow < 1) {
        m_snackbar->showMessage(tr("请选择修改的程式"), false, 0);
        return;
    }
    // Copied so that the row stays the same while the input box runs its event loop.
    const int row = m_currentRow;
    QString name;
    if (!askName(tr("请输入修改的程式名"), rowName(row), &name))
        return;
    // Row 3 is index 2. The bound is tested after the dialog closes, as the list may be shorter
    // than the selected row.
    if (row - 1 < chosen().size())
        chosen()[row - 1] = name;
    refreshList(m_isInput);
    m_snackbar->showMessage(tr("修改成功"), true, 0);
}

void ManageProgramForm::on_pb_delete_clicked()
{
    if (m_currentRow < 1) {
        m_snackbar->showMessage(tr("请选择要删除的程式序号"), false, 0);
        return;
    }
    const int row = m_currentRow;
    if (!askYesNo(this, tr("删除程式"), tr("是否删除程式") + QLatin1Char(' ') + rowName(row)))
        return;
    // Deleting row 2 of A, B, C removes index 1; after the refresh C stands in row 2 and row 3 is
    // hidden.
    if (row - 1 < chosen().size())
        chosen().removeAt(row - 1);
    refreshList(m_isInput);
    // Clears the selection, because the next program has moved into the deleted row and a second
    // press would otherwise aim at it. The assignment below holds even if the list emits no
    // change.
    m_list->setCurrentRow(-1);
    m_currentRow = -1;
    m_snackbar->showMessage(tr("删除成功"), true, 0);
}

void ManageProgramForm::on_pb_export_clicked()
{
    if (m_currentRow < 1)
        m_snackbar->showMessage(tr("请选择要导出的程式序号"), false, 0);
}

void ManageProgramForm::on_listWidget_currentRowChanged(int currentRow)
{
    m_currentRow = currentRow;
}

// Used by the constructor and again on a language change, so a text set elsewhere would keep its
// old language. Program names are data and stay untouched.
void ManageProgramForm::retranslate()
{
    setWindowTitle(tr("通道程式管理"));
    pb_add->setText(tr("新增程式"));
    pb_edit->setText(tr("修改程式"));
    pb_delete->setText(tr("删除程式"));
    pb_export->setText(tr("导出到PC"));
    pb_import->setText(tr("从PC导入"));
    pb_export_all->setText(tr("全部导出到PC"));
    pb_convert->setText(tr("转换导出到PC"));
    pb_import_all->setText(tr("全部从PC导入"));
    if (ProgramNameRow *header = rowWidget(m_list, 0)) {
        header->num->setText(tr("序号"));
        header->name->setText(tr("程式名称"));
    }
}

void ManageProgramForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}
