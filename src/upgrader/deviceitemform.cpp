/*
 * Shows one device row and reports its check box. The constructor builds the form and scales it by
 * adjScale; setData() fills the labels and resets the row, after which setStatus() replaces only
 * the state text. A change of the check box, by the user or by setChecked(), goes out as
 * signal_checkChanged with the row's current index.
 */
#include "deviceitemform.h"

#include "ui_deviceitemform.h"
#include "uiscale.h"
#include "upgraderglobals.h"

DeviceItemForm::DeviceItemForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceItemForm)
{
    ui->setupUi(this);
    // What the devices announce shows as written, never as markup.
    for (QLabel *label : {ui->lab_ip, ui->lab_id, ui->lab_name, ui->lab_type, ui->lab_version})
        label->setTextFormat(Qt::PlainText);
    ui->cb_select->setStyleSheet(QLatin1String(kCheckBoxStyle));
    // Read once, so both calls below scale the original rectangle; the casts cut fractions: 101 at
    // a scale of 1.5 gives 151.
    const QRect g = geometry();
    move(static_cast<int>(g.x() * adjScale), static_cast<int>(g.y() * adjScale));
    resize(static_cast<int>(g.width() * adjScale), static_cast<int>(g.height() * adjScale));
    scaleDescendants(this);
}

DeviceItemForm::~DeviceItemForm()
{
    delete ui;
}

void DeviceItemForm::setData(int index, const QString &ip, const QString &model, const QString &name,
                             const QString &devId, const QString &firmware)
{
    // Set before the box is cleared: clearing a checked box emits the signal at once, and it must
    // carry the new index.
    this->index = index;
    setChecked(false);
    ui->lab_ip->setText(ip);
    ui->lab_id->setText(devId);
    ui->lab_name->setText(name);
    ui->lab_type->setText(model);
    // Keeps what precedes the first hyphen: 1.2-rc3 shows as 1.2, and text without a hyphen stays
    // whole.
    ui->lab_version->setText(firmware.section(QLatin1Char('-'), 0, 0));
    showOnline();
}

void DeviceItemForm::showOnline()
{
    ui->lab_status->setText(uiText("在线", "Online"));
}

void DeviceItemForm::setStatus(const QString &status)
{
    qCDebug(lcUpgrader).noquote() << "DeviceItemForm::setStatus: status " + terminalSafe(status.toUtf8());
    static const struct
    {
        const char *word;
        const char *chinese;
        const char *english;
    } kTexts[] = {
        {LinkProto::kStatusStart, "上传中...", "Uploading..."},
        {LinkProto::kStatusTransportFailed, "上传失败", "UploadFailed"},
        {LinkProto::kStatusTransportOk, "安装中...", "Installing..."},
        {LinkProto::kStatusInstallFailed, "安装失败", "InstallFailed"},
        {LinkProto::kStatusInstallOk, "安装成功", "InstallSuccess"},
        {kStatusNoAnswer, "无应答", "NoResponse"},
        {kStatusStopped, "已停止", "Stopped"},
    };
    for (const auto &t : kTexts) {
        if (status == QLatin1String(t.word)) {
            ui->lab_status->setText(uiText(t.chinese, t.english));
            return;
        }
    }
}

void DeviceItemForm::setChecked(bool checked)
{
    ui->cb_select->setChecked(checked);
}

void DeviceItemForm::on_cb_select_stateChanged(int state)
{
    emit signal_checkChanged(index, state != 0);
}
