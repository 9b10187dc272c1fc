/*
 * Builds the dialog's form and turns its command box and three spin boxes into a DSP configuration
 * that can be previewed, exported or sent to the device. Preview, export and send each start with
 * parseCommands, which refills m_tables; makeConfigObject then combines those tables with the
 * current spin values. Sending runs off the GUI thread, and the reply returns to handleTcpMsg,
 * which may offer a restart through rebootSignal. Click slots are connected by name, so the object
 * names given in buildForm are part of the wiring.
 */
#include "modifydefaultdspdialog.h"

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/devicesend.h"
#include "core/offguithread.h"
#include "devicewindow/core/reasontomessage.h"
#include "dsp/defaultconfig/core/tcprequestsync.h"
#include "dsp/model/cbasechannel.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/programs/core/programfiles.h"
#include "dsp/programs/core/programmessages.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcDefaultDsp, "tl.dsp.defaultconfig")

const QString kFontFamily = QStringLiteral("微软雅黑");
const QString kFieldStyle = QStringLiteral("border:1px solid;border-color:rgba(0,0,0,0.2);");
const QString kBlockStyle = QStringLiteral("border:1px solid;\nborder-color: rgba(0,0,0,0.2);");

// The preview rows' design sizes.
constexpr int kRowHeight = 30;
// Row i starts at 5 + 30 * i, so channel 2 is at 65, before scaling.
constexpr int kRowTop = 5;
constexpr int kCellWidth = 50;
// Right behind the channel name, which starts at 5 and is one cell (50) wide; block j follows at
// 55 + 50 * j.
constexpr int kFirstBlockX = 55;

// Carries no scale factor, unlike pixelFont: the form's widgets go through scaleWidgetTree once
// they are built.
QFont pointFont()
{
    QFont f(kFontFamily);
    f.setPointSize(11);
    return f;
}

// Rounded up, so any positive scale gives at least one pixel: at 1.1 the size is 13.2 and becomes
// 14.
QFont pixelFont()
{
    QFont f(kFontFamily);
    f.setPixelSize(int(std::ceil(12 * newAdjScale)));
    return f;
}

// For sizes set outside the constructor's scaling pass. The fraction is dropped: 55 at 1.25 is
// 68.75 and becomes 68.
int scaled(int design)
{
    return int(design * newAdjScale);
}

// Returns the area and hands its inner widget back through content. With widgetResizable the inner
// widget fills the viewport but keeps its minimum size, which is what makes the preview columns
// scroll.
QScrollArea *makeScrollArea(QWidget *parent, const char *areaName, const char *contentName, QWidget **content)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QLatin1String(areaName));
    area->setWidgetResizable(true);
    *content = new QWidget;
    (*content)->setObjectName(QLatin1String(contentName));
    // The scroll area takes ownership here, which is why the content is created without a parent.
    area->setWidget(*content);
    return area;
}

} // namespace

ModifyDefaultDspDialog::ModifyDefaultDspDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ModifyDefaultDspDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
    setWindowTitle(QString());
    // The widgets must exist before retranslate sets their texts and before the preview is hidden.
    buildForm();
    retranslate();
    preview->hide();
    // Connects the on_<object name>_<signal> slots to child widgets found by object name, so it
    // has to follow buildForm. Renaming a widget or a slot alone breaks the connection.
    QMetaObject::connectSlotsByName(this);
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
    // Already scaled; set after the tree so it is not scaled twice.
    rb_cmd->setFont(pixelFont());
    rb_preview->setFont(pixelFont());
}

// Creates the widgets without their texts, which retranslate sets. Sizes here are unscaled design
// values, because the constructor scales the whole tree afterwards.
void ModifyDefaultDspDialog::buildForm()
{
    resize(1800, 800);
    auto *main = new QVBoxLayout(this);

    lab_devChInfo = new QLabel(this);
    lab_devChInfo->setObjectName(QStringLiteral("lab_devChInfo"));
    lab_devChInfo->setAlignment(Qt::AlignCenter);
    lab_devChInfo->setFont(pointFont());
    main->addWidget(lab_devChInfo);

    auto *counts = new QHBoxLayout;
    // Adds one label and spin box pair to the row; the label is stored through the pointer and the
    // spin box is returned.
    auto addCount = [&](const char *labelName, QLabel **label, const char *spinName, int maximum) {
        *label = new QLabel(this);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*label)->setFont(pointFont());
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(spinName));
        // The spin box clamps to this range, also for values set from code.
        spin->setRange(0, maximum);
        spin->setStyleSheet(kFieldStyle);
        spin->setFont(pointFont());
        spin->setMinimumWidth(160);
        counts->addWidget(*label, 1);
        counts->addWidget(spin, 1);
        return spin;
    };
    // The same limit as in the parser: 2000 channels are numbered 0 to 1999, the last one a range
    // can reach.
    sp_inChNum = addCount("label", &m_inLabel, "sp_inChNum", kTopologyMaxChannels);
    sp_outChNum = addCount("label_3", &m_outLabel, "sp_outChNum", kTopologyMaxChannels);
    sp_sampleRate = addCount("label_6", &m_rateLabel, "sp_sampleRate", 200000);
    counts->addStretch(1);
    main->addLayout(counts);

    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setStyleSheet(QStringLiteral("border:none;"));
    m_groupBox->setFont(pointFont());
    auto *views = new QHBoxLayout(m_groupBox);
    // Without a frame the title would lie over the buttons.
    views->setContentsMargins(0, m_groupBox->fontMetrics().height() + 4, 0, 0);
    rb_cmd = new QRadioButton(m_groupBox);
    rb_cmd->setObjectName(QStringLiteral("rb_cmd"));
    rb_cmd->setStyleSheet(QStringLiteral("border:none;"));
    // The command box is the initial view, matching the preview hidden in the constructor. Both
    // radio buttons share one parent, so checking one unchecks the other.
    rb_cmd->setChecked(true);
    rb_preview = new QRadioButton(m_groupBox);
    rb_preview->setObjectName(QStringLiteral("rb_preview"));
    rb_preview->setStyleSheet(QStringLiteral("border:none;"));
    views->addWidget(rb_cmd);
    views->addWidget(rb_preview);
    views->addStretch(1);
    main->addWidget(m_groupBox);

    // The preview lies over the command box in the same cell and hides it while shown.
    auto *stack = new QGridLayout;
    te_cmd = new QTextEdit(this);
    te_cmd->setObjectName(QStringLiteral("te_cmd"));
    // Pasted text loses its formatting, as the parser reads only the plain text.
    te_cmd->setAcceptRichText(false);
    te_cmd->setLineWrapMode(QTextEdit::NoWrap);
    te_cmd->setStyleSheet(kFieldStyle);
    stack->addWidget(te_cmd, 0, 0);
    preview = new QWidget(this);
    preview->setObjectName(QStringLiteral("preview"));
    // A plain child widget paints no background of its own, so the command box would show through
    // without this.
    preview->setAutoFillBackground(true);
    auto *columns = new QHBoxLayout(preview);
    columns->setContentsMargins(0, 0, 0, 0);
    m_scrollIn = makeScrollArea(preview, "scrollAreaIn", "sa_in", &sa_in);
    m_scrollOut = makeScrollArea(preview, "scrollAreaOut", "sa_out", &sa_out);
    columns->addWidget(m_scrollIn);
    columns->addWidget(m_scrollOut);
    stack->addWidget(preview, 0, 0);
    main->addLayout(stack, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pb_setDefault = new QPushButton(this);
    pb_setDefault->setObjectName(QStringLiteral("pb_setDefault"));
    pb_export = new QPushButton(this);
    pb_export->setObjectName(QStringLiteral("pb_export"));
    for (QPushButton *b : {pb_setDefault, pb_export}) {
        b->setFont(pointFont());
        b->setMinimumSize(160, 40);
        // Push buttons in a QDialog are auto-default, so pressing Enter in a spin box could
        // otherwise trigger an export or a send.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
}

void ModifyDefaultDspDialog::retranslate()
{
    lab_devChInfo->setText(tr("本设备通道数："));
    m_inLabel->setText(tr("输入通道数："));
    m_outLabel->setText(tr("输出通道数："));
    m_rateLabel->setText(tr("采样率："));
    m_groupBox->setTitle(tr("高级配置（可选）"));
    rb_cmd->setText(tr("命令"));
    rb_preview->setText(tr("预览"));
    pb_setDefault->setText(tr("设置为默认"));
    pb_export->setText(tr("导出到文件"));
}

// The analog and network split is kept only in the label; the spin boxes get the sums, so 8 analog
// and 64 network inputs give 72. Values typed there before are overwritten.
void ModifyDefaultDspDialog::showChannelInfo(int analogIn, int netIn, int analogOut, int netOut,
                                             int sampleRate)
{
    qCDebug(lcDefaultDsp) << "showChannelInfo" << analogIn << netIn << analogOut << netOut << sampleRate;
    lab_devChInfo->setText(tr("本设备通道信息: 模拟输入") + QString::number(analogIn) + tr("通道，网络输入") +
                           QString::number(netIn) + tr("通道，模拟输出") + QString::number(analogOut) +
                           tr("通道，网络输出") + QString::number(netOut) + tr(", 采样率:") +
                           QString::number(sampleRate));
    sp_inChNum->setValue(analogIn + netIn);
    sp_outChNum->setValue(analogOut + netOut);
    sp_sampleRate->setValue(sampleRate);
}

// Replaces the contents of m_tables. After false they hold just the commands before the refused
// one, so callers must stop there; by then the user has already closed the error window.
bool ModifyDefaultDspDialog::parseCommands()
{
    QString refused;
    if (parseTopologyCommands(te_cmd->toPlainText(), &m_tables, &refused))
        return true;
    showParseError(refused);
    return false;
}

// Adds to the tables as they stand, without clearing them first as parseCommands does.
bool ModifyDefaultDspDialog::parseCommand(const QString &command)
{
    if (parseTopologyCommand(command, &m_tables))
        return true;
    showParseError(command.trimmed());
    return false;
}

void ModifyDefaultDspDialog::showParseError(const QString &command)
{
    qCDebug(lcDefaultDsp) << "command refused:" << command;
    // Lives on the stack, which works because exec returns only after the window is closed; the
    // layout and text box go with it.
    QDialog window;
    window.setObjectName(QStringLiteral("parseErrorWindow"));
    window.setWindowTitle(tr("命令解析异常"));
    auto *layout = new QVBoxLayout(&window);
    auto *text = new QPlainTextEdit(&window);
    text->setPlainText(command);
    layout->addWidget(text);
    // This window is not part of the tree scaled in the constructor, so its size is scaled here.
    window.resize(scaled(400), scaled(600));
    ModalScope::exec(this, &window);
}

// Uses the tables of the last parse, not the current text, so parseCommands has to run first if
// the command box may have changed.
QJsonObject ModifyDefaultDspDialog::makeConfigObject() const
{
    return makeTopologyConfig(m_tables, sp_inChNum->value(), sp_outChNum->value(), sp_sampleRate->value());
}

// A null item maps to -1, outside the known codes, and so gives "Err".
QString ModifyDefaultDspDialog::blockName(CBaseItem *item)
{
    return topologyBlockName(item ? item->getType() : -1);
}

void ModifyDefaultDspDialog::handleTcpMsg(const QString &reply)
{
    qCDebug(lcDefaultDsp) << "ModifyDefaultDspDialog handleTcpMsg " << reply;
    // Text that is not JSON yields an empty object and so falls into the branch without "result".
    const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (!o.contains(QLatin1String("result"))) {
        // Every error text of the exchange lands here: it is shown as it is.
        showConfirmDialog(this, reply);
        return;
    }
    // A "result" that is not a string reads as empty and counts as a failure.
    if (o.value(QLatin1String("result")).toString() != QLatin1String("succ")) {
        showConfirmDialog(this, tr("设置失败"));
        return;
    }
    // The dialog closes only if the restart is confirmed; otherwise it stays open for further
    // changes.
    if (showConfirmDialog(this, tr("设置成功,重启后生效,是否立刻重启？"))) {
        emit rebootSignal();
        accept();
    }
}

// Throws away the old labels and places new ones by hand at scaled positions, without a layout.
// Only direct children are deleted, since each takes its own children along.
void ModifyDefaultDspDialog::fillPreviewColumn(QWidget *column, const QList<CBaseChannel *> &channels)
{
    // Nothing here is the sender of the click that rebuilds the preview, so it can go at once.
    qDeleteAll(column->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    const QFont font = pixelFont();
    int widest = 0;
    for (int i = 0; i < channels.size(); ++i) {
        const int top = kRowTop + kRowHeight * i;
        auto *name = new QLabel(tr("通道") + QString::number(i), column);
        name->setFont(font);
        name->setGeometry(scaled(5), scaled(top), scaled(kCellWidth), scaled(kRowHeight));
        // A child added to a parent that is already visible stays hidden until shown.
        name->show();
        const QList<CBaseItem *> items = channels.at(i)->getItems();
        for (int j = 0; j < items.size(); ++j) {
            auto *block = new QLabel(blockName(items.at(j)), column);
            block->setFont(font);
            block->setStyleSheet(kBlockStyle);
            block->setGeometry(scaled(kFirstBlockX + kCellWidth * j), scaled(top), scaled(kCellWidth),
                               scaled(kRowHeight));
            block->show();
        }
        widest = std::max(widest, int(items.size()));
    }
    // No layout reports a size to the scroll area, so it is set here: 8 channels need 8 * 30 + 5 =
    // 245 before scaling.
    column->setFixedHeight(scaled(channels.size() * kRowHeight + kRowTop));
    // Long chains scroll sideways instead of being cut off.
    column->setMinimumWidth(scaled(kFirstBlockX + kCellWidth * widest + kRowTop));
}

// Sends the configuration through its JSON text into the preview model and draws the channels the
// model then holds, so the preview shows what the model reads rather than the tables. False means
// a command was refused and the old preview is untouched.
bool ModifyDefaultDspDialog::refreshPreview()
{
    if (!parseCommands())
        return false;
    const QJsonObject config = makeConfigObject();
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("config"), config}}).toJson(QJsonDocument::Compact));
    const int inCount = sp_inChNum->value();
    const int outCount = sp_outChNum->value();
    // Taken from the same spin boxes as the configuration, so the model and the JSON agree on the
    // counts.
    m_previewData.deviceInfo()->chNumIn = inCount;
    m_previewData.deviceInfo()->chNumOut = outCount;
    // One analog channel and the rest network, as the model counts them; none of either with no
    // channels at all.
    m_previewData.setI2sChInNum(std::min(inCount, 1));
    // 8 inputs become 1 and 7. With 0 inputs the subtraction gives -1, which max turns into 0.
    m_previewData.setNetChInNum(std::max(inCount - 1, 0));
    m_previewData.setI2sChOutNum(std::min(outCount, 1));
    m_previewData.setNetChOutNum(std::max(outCount - 1, 0));
    // A failure here is only logged: the columns are still filled from the model and the result is
    // true.
    if (!m_previewData.fromJson(text, QStringLiteral("3.1.3")))
        qCWarning(lcDefaultDsp) << "preview configuration not readable";
    const auto in = m_previewData.getInputChannels();
    const auto out = m_previewData.getOutputChannels();
    // A list does not convert to a list of base pointers as a whole, so the iterators convert it
    // element by element.
    fillPreviewColumn(sa_in, QList<CBaseChannel *>(in.begin(), in.end()));
    fillPreviewColumn(sa_out, QList<CBaseChannel *>(out.begin(), out.end()));
    return true;
}

// Does not parse the command box itself; on_pb_export_clicked does that first.
bool ModifyDefaultDspDialog::exportTo(const QString &fileName)
{
    const QJsonObject document{{QStringLiteral("config"), makeConfigObject()},
                               {QStringLiteral("name"), QStringLiteral("userGenerate")}};
    QString error;
    if (writeProgramFile(fileName, document, &error))
        return true;
    qCWarning(lcDefaultDsp) << "export to" << fileName << "failed:" << error;
    return false;
}

void ModifyDefaultDspDialog::on_pb_export_clicked()
{
    // Parsing comes before the file prompt, so a refused command never gets as far as choosing a
    // file.
    if (!parseCommands())
        return;
    // Where the program files were saved last, as on the program page that imports them.
    const QString fileName =
        ModalScope::saveFileName(this, tr("保存文件"), SettingsKeys::readLastCfgDirPath(), tr("*.dt"));
    // An empty name means the file prompt was cancelled.
    if (fileName.isEmpty())
        return;
    // Stored before the export, so the setting changes even if writing then fails.
    SettingsKeys::writeLastCfgDirPath(fileName);
    if (exportTo(fileName))
        ModalScope::message(this, QMessageBox::Information, tr("提示"), tr("导出成功"));
    else
        ModalScope::message(this, QMessageBox::Warning, tr("提示"), tr("导出失败"));
}

void ModifyDefaultDspDialog::on_pb_setDefault_clicked()
{
    if (!parseCommands())
        return;
    // Built now on the GUI thread, so edits made during the exchange do not affect what is sent.
    const QString msg = makeSetFactoryConfigMsg(makeConfigObject(), sp_sampleRate->value());
    const DeviceTarget device{m_devId, DeviceBoard::Own};
    // Checked before the button is disabled, so this early return leaves it usable.
    if (!DeviceSend::reachable(device)) {
        qCWarning(lcDefaultDsp) << "ModifyDefaultDspDialog:" << m_devId << "has no address now; not sent";
        showConfirmDialog(this, notConnectedMessage());
        return;
    }
    // The exchange waits on the connection and the device: off the GUI thread, one at a time. It
    // goes to where the device is as it connects, and its answer counts only while the device
    // still holds that address.
    pb_setDefault->setEnabled(false);
    // The first lambda runs off the GUI thread and must not touch widgets, so it holds copies of
    // the message and the target. The second one receives the reply and updates the dialog.
    OffGuiThread::run<QString>(
        this, [msg, device] { return DeviceDspLink::requestOnce(device, msg); },
        [this](const QString &reply) {
            // Comes before the branches and their message windows, so the button is usable again
            // whatever the reply.
            pb_setDefault->setEnabled(true);
            // Must be tested before handleTcpMsg, which would show this marker as a plain error
            // text.
            if (reply == QLatin1String(kDspLinkMovedText)) {
                qCWarning(lcDefaultDsp)
                    << "ModifyDefaultDspDialog:" << m_devId
                    << "left the address of the connection: nothing is believed from there";
                showConfirmDialog(this, tr("设备已离开原地址，默认配置未确认"));
                return;
            }
            handleTcpMsg(reply);
        });
}

void ModifyDefaultDspDialog::on_rb_cmd_clicked()
{
    // This uncovers the command box again. The preview keeps its labels until the next refresh
    // replaces them.
    preview->hide();
}

void ModifyDefaultDspDialog::on_rb_preview_clicked()
{
    if (!refreshPreview()) {
        // click() rather than setChecked(), because only a click also emits the signal that runs
        // on_rb_cmd_clicked. The refused text is then visible for correction.
        rb_cmd->click();
        return;
    }
    preview->show();
    // The command box shares the grid cell, so the preview has to be on top of it.
    preview->raise();
}
