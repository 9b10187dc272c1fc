// The program page's files on the PC: export and import of one program (".dt") or of all slot
// programs (".dtl"), and conversion of old-version programs.

#include "dspprogramform.h"

#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/offlineprograms.h"
#include "dsp/programs/core/programfiles.h"
#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"
#include "dsp/programs/core/programslog.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/mysnackbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

// Moves programs between the page's slots and files on the PC, one at a time or as a whole list.
// Offline, a single export or import is finished inside the button's slot, on the offline record.
// Online, the button's slot only sends a request, and the reply handlers at the end carry the work
// on. A reply's "subTag" tells the steps of a whole-list run, kept in m_exportAll or m_importAll,
// from single work, which relies on m_singleExportPending, m_waits and m_importReplaces. These
// must be set before the request leaves, as the reply handlers test them.
QString text(const QJsonObject &o, const char *key)
{
    // A missing key or a value that is not a string gives an empty string, so a reply without
    // "result" is not "succ" and counts as a failure.
    return o.value(QLatin1String(key)).toString();
}

// Events are handled meanwhile, as the device needs a moment between a deletion and a store.
void delayMsec(int ms)
{
    QElapsedTimer t;
    t.start();
    // processEvents returns as soon as nothing is pending, so the elapsed time ends the wait, not
    // the call. A slow event handler can stretch it beyond ms.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, ms);
}

} // namespace

// The last step of both the offline export and the online one. A cancelled file choice ends it
// without a message. The path is remembered before the write, so a failed write still moves the
// place where the next dialog starts; the cause goes to the log only.
void DspProgramForm::writeExport(const QJsonObject &program)
{
    const QString path = ModalScope::saveFileName(this, tr("保存文件"), startPath(), tr("*.dt;;*.*"));
    if (path.isEmpty())
        return;
    saveLastPath(path);
    QString error;
    if (!writeProgramFile(path, program, &error)) {
        qCWarning(lcDspPrograms) << "DspProgramForm: export not written:" << error;
        toast(tr("导出失败"), false);
        return;
    }
    toast(tr("导出成功"), true);
}

void DspProgramForm::on_pb_export_clicked()
{
    if (!ProgramSlotTable::isRow(m_curIndex)) {
        toast(tr("请选择要导出的程式序号"), false);
        return;
    }
    if (m_curIndex == 0) {
        toast(tr("系统默认程式不能导出"), false);
        return;
    }
    if (m_table.isEmptyRow(m_curIndex)) {
        toast(tr("请选择存在的程式序号"), false);
        return;
    }
    if (!isOffline()) {
        // Without this flag onConfigByName drops the reply. The file is chosen only when the
        // program has arrived.
        m_singleExportPending = true;
        emit signal_sendTcpMsg(makeGetConfigByNameConvertMsg(m_table.storedName(m_curIndex), false));
        return;
    }
    // The program comes from the offline record, so the result is there at once and no reply is
    // waited for.
    const OfflinePrograms::Export result = OfflinePrograms::exportProgram(m_offlineDev, m_table, m_curIndex);
    switch (result.outcome) {
    case OfflinePrograms::Export::Ok:
        writeExport(result.program);
        break;
    case OfflinePrograms::Export::NotFound:
        toast(tr("导出失败"), false);
        break;
    case OfflinePrograms::Export::WrongVersion:
        showInformation(this, tr("Wrong Version!"));
        break;
    case OfflinePrograms::Export::ConvertFailed:
        showInformation(this, tr("Convert Failed!"));
        break;
    }
}

// Conversion is a kind of export: online the reply takes the same way through onConfigByName,
// offline the export button's slot does it all. The converted program goes to a file; the row
// keeps what it holds.
void DspProgramForm::on_pb_convert_clicked()
{
    if (!ProgramSlotTable::isRow(m_curIndex)) {
        toast(tr("请选择要转换的程式序号"), false);
        return;
    }
    if (!m_table.isOldVersion(m_curIndex)) {
        toast(tr("该配置不需要转换"), false);
        return;
    }
    if (isOffline()) {
        // Offline the stored program is converted by the export itself.
        on_pb_export_clicked();
        return;
    }
    m_singleExportPending = true;
    emit signal_sendTcpMsg(makeGetConfigByNameConvertMsg(m_table.rowName(m_curIndex), true));
}

void DspProgramForm::on_pb_import_clicked()
{
    if (!ProgramSlotTable::isRow(m_curIndex)) {
        toast(tr("请选择要导入的程式序号"), false);
        return;
    }
    if (m_curIndex == 0 && isOffline()) {
        // Offline there is no device default to replace.
        showInformation(this, tr("离线模式下不能导入系统默认程式"));
        return;
    }
    // The dialogs below handle events, so the table can change under them. These values hold what
    // the row was when the user chose it, for stillNamed to compare before anything is sent or
    // stored.
    const int slot = m_curIndex;
    const QString named = m_table.storedName(slot);
    const QString shown = slot == 0 ? QString() : m_table.rowName(slot);
    // Asked only where something would be replaced: always for slot 0, for the others when the row
    // is filled. An import into an empty row 5 goes straight to the file choice.
    if ((slot == 0 || !m_table.isEmptyRow(slot)) &&
        !askYesNo(this, tr("确认"), tr("导入程式会替换选中的程式，是否继续导入?")))
        return;
    const QString path = ModalScope::openFileName(this, tr("选择配置文件"), startPath(), tr("*.dt;;*.*"));
    if (path.isEmpty())
        return;
    saveLastPath(path);
    const ProgramFile file = readProgramFile(path);
    switch (file.outcome) {
    case ProgramFile::CannotOpen:
        showInformation(this, tr("打开文件出错"));
        return;
    case ProgramFile::NotJson:
        showInformation(this, tr("文件解析出错"));
        return;
    case ProgramFile::NotAFile:
    case ProgramFile::NotProgram:
        showInformation(this, tr("不是合法的配置文件"));
        return;
    case ProgramFile::Ok:
        break;
    }
    if (!file.acceptedInto(m_curIndex)) {
        showInformation(this, tr("程式名不合法，未导入：") + file.name);
        return;
    }
    QJsonObject config = file.config;
    // Conversion comes before the channel check and the sending, so both work on the converted
    // program. A refusal or a failed conversion ends the import with nothing sent or stored.
    if (file.format == ProgramFormat::Old) {
        if (!askYesNo(this, tr("确认"), tr("配置文件版本低，是否转换后导入?")))
            return;
        QJsonObject converted;
        if (!convertOldProgram(config, &converted)) {
            showInformation(this, tr("转换出错"));
            return;
        }
        config = converted;
    }
    // The question and the file choice gave the list time to be read again.
    if (!stillNamed(slot, named, shown))
        return;
    // A program of another channel layout would be stored and, once loaded, refused.
    if (!isOffline() && (!m_dspData || !programFitsDevice(*m_dspData, programSlotName(slot, file.name), config))) {
        toast(tr("导入失败,通道不匹配"), false);
        return;
    }
    if (slot == 0) {
        // The message needs the device's sample rate. Leaving here, before the wait is entered,
        // keeps m_waits free of a reply that would not come.
        const s_dev_detail record = getDevDetail(m_devId, "DspProgramForm::on_pb_import_clicked", __LINE__);
        if (record.devId.isEmpty())
            return;
        // Entered before the emit: onSetFactoryConfig acts only on a reply that answersOurs
        // accepts.
        m_waits.sent(QStringLiteral("setFactoryConfig"));
        emit signal_sendTcpMsg(makeSetFactoryConfigMsg(config, record.sampleRate));
        return;
    }
    if (!isOffline()) {
        const QString stored = programSlotName(slot, file.name);
        // The name sent is also the key: onSaveConfigToFile looks up the replaced program by the
        // "name" in the reply. For an empty row the replaced name is empty.
        m_importReplaces.remember(stored, named);
        m_waits.sent(QStringLiteral("saveConfigToFile"));
        emit signal_sendTcpMsg(makeSaveConfigToFileMsg(stored, config));
        return;
    }
    // The channel check above is for the online case; offline importProgram reports a mismatch
    // itself.
    switch (OfflinePrograms::importProgram(m_offlineDev, m_dspData, m_table, slot, file.name, config)) {
    case OfflinePrograms::ImportResult::Done:
        // No reply will come to renew the rows, so they are rebuilt here.
        refreshList();
        toast(tr("导入成功"), true);
        break;
    case OfflinePrograms::ImportResult::ChannelMismatch:
        toast(tr("导入失败,通道不匹配"), false);
        break;
    case OfflinePrograms::ImportResult::Failed:
    case OfflinePrograms::ImportResult::NoDefaultImport:
        toast(tr("导入失败"), false);
        break;
    }
}

void DspProgramForm::on_pb_export_all_clicked()
{
    if (isOffline()) {
        toast(tr("离线模式下不能全部导出"), false);
        return;
    }
    switch (m_exportAll.start(m_table.slotNames(), m_clock.elapsed())) {
    case ProgramExportAll::Start::NothingToExport:
        toast(tr("没有可以导出的程式"), false);
        return;
    case ProgramExportAll::Start::Busy:
        toast(tr("正在导出，请稍候"), false);
        return;
    case ProgramExportAll::Start::Started:
        break;
    }
    // Only the first request goes out here. Each reply that gives Step::Next sends the following
    // one, so the programs are fetched one after another.
    emit signal_sendTcpMsg(m_exportAll.request());
}

void DspProgramForm::on_pb_import_all_clicked()
{
    if (isOffline()) {
        toast(tr("离线模式下不能全部导入"), false);
        return;
    }
    if (m_importAll.isRunning(m_clock.elapsed())) {
        toast(tr("正在导入，请稍候"), false);
        return;
    }
    if (!askYesNo(this, tr("确认"), tr("导入程式会替换已有的程式，是否继续导入?")))
        return;
    const QString path = ModalScope::openFileName(this, tr("选择配置文件"), startPath(), tr("*.dtl;;*.*"));
    if (path.isEmpty())
        return;
    saveLastPath(path);
    const ProgramListFile file = readProgramListFile(path);
    switch (file.outcome) {
    case ProgramListFile::CannotOpen:
        showInformation(this, tr("打开文件出错"));
        return;
    case ProgramListFile::NotJson:
        showInformation(this, tr("文件解析出错"));
        return;
    case ProgramListFile::NotAFile:
        showInformation(this, tr("不是合法的配置文件"));
        return;
    case ProgramListFile::NoPrograms:
        toast(tr("没有程式数据"), false);
        return;
    // One refused name turns down the whole list, before anything has been deleted or sent.
    case ProgramListFile::RefusedNames:
        showInformation(this, tr("程式名不合法，未导入：") + file.refusedNames.join(QStringLiteral(", ")));
        return;
    case ProgramListFile::Ok:
        break;
    }
    // The import deletes the programs it replaces: programs of another channel layout would cost
    // them for programs no window can show.
    if (!m_dspData) {
        toast(tr("导入失败"), false);
        return;
    }
    const QStringList foreign = programsNotFitting(*m_dspData, file.entries);
    // All or nothing: if one of ten programs does not fit, none of the ten is imported and the
    // message names that one.
    if (!foreign.isEmpty()) {
        showInformation(this, tr("以下程式的通道与设备不符，未导入任何程式：") + foreign.join(QStringLiteral(", ")));
        return;
    }
    // The check for a running import was made before the dialogs, so start has the last word; on
    // false nothing is sent.
    if (m_importAll.start(file.entries, m_clock.elapsed()))
        sendImportHead();
}

// Sends the requests for the program now at the head of the import: first the deletion, if one is
// needed, then the store. Called once at the start and again after each reply that gives
// Step::Next. The slot names are read anew each time, so the deletion follows the table as it is
// now.
void DspProgramForm::sendImportHead()
{
    const ProgramImportAll::Requests r = m_importAll.headRequests(m_table.slotNames());
    if (!r.deleteFirst.isEmpty()) {
        request(r.deleteFirst);
        // Events are handled meanwhile: the window may be closed under this wait.
        ModalScope wait(this);
        delayMsec(10);
        // The emit below needs this page, so an abandoned wait must return without touching it.
        if (wait.abandoned())
            return;
    }
    if (!r.save.isEmpty())
        emit signal_sendTcpMsg(r.save);
}

void DspProgramForm::onConfigByName(const QJsonObject &reply, const QString &replyText)
{
    if (text(reply, "subTag") == kExportAllTag) {
        // Only Done leaves this switch; the other steps return.
        switch (m_exportAll.takeReply(reply, replyText, m_clock.elapsed())) {
        case ProgramExportAll::Step::Ignored:
            return;
        case ProgramExportAll::Step::Next:
            emit signal_sendTcpMsg(m_exportAll.request());
            return;
        case ProgramExportAll::Step::Failed:
            toast(tr("获取配置失败"), false);
            return;
        case ProgramExportAll::Step::Done:
            break;
        }
        // The path is asked for after the last reply, so a failed fetch never opens the dialog.
        const QString path = ModalScope::saveFileName(this, tr("保存文件"), startPath(), tr("*.dtl;;*.*"));
        if (path.isEmpty())
            return;
        saveLastPath(path);
        QString error;
        if (!writeProgramListFile(path, m_exportAll.replies(), &error)) {
            qCWarning(lcDspPrograms) << "DspProgramForm: export not written:" << error;
            toast(tr("导出失败"), false);
            return;
        }
        toast(tr("导出成功"), true);
        return;
    }
    if (!m_singleExportPending)
        return;
    // Cleared before the result is handled, because writeExport opens a dialog that handles
    // events. A second reply arriving meanwhile finds the flag false and is dropped.
    m_singleExportPending = false;
    const SingleExport result = singleExportFromReply(reply, m_table, m_curIndex);
    switch (result.outcome) {
    case SingleExport::Ok:
        writeExport(result.program);
        break;
    case SingleExport::Failed:
        toast(tr("获取配置失败"), false);
        break;
    case SingleExport::WrongVersion:
        showInformation(this, tr("Wrong Version!"));
        break;
    case SingleExport::ConvertFailed:
        showInformation(this, tr("Convert Failed!"));
        break;
    }
}

void DspProgramForm::onSaveConfigToFile(const QJsonObject &reply, const QString &)
{
    if (text(reply, "subTag") == kImportAllTag) {
        switch (m_importAll.takeReply(reply, m_clock.elapsed())) {
        case ProgramImportAll::Step::Ignored:
            return;
        case ProgramImportAll::Step::Next:
            sendImportHead();
            return;
        case ProgramImportAll::Step::Done:
            toast(tr("导入成功"), true);
            // The table is not edited here; the rows follow the list the device sends back.
            request(makeGetConfigNameArrMsg());
            return;
        case ProgramImportAll::Step::Failed:
            toast(tr("导入失败"), false);
            return;
        }
        return;
    }
    // Its "succ" may delete the slot's previous program: only the answer to our own import counts.
    if (!answersOurs(reply))
        return;
    // The program the user agreed to replace, not what the slot shows now.
    const QString replaced = m_importReplaces.take(text(reply, "name"));
    if (text(reply, "result") != QLatin1String("succ")) {
        toast(tr("导入失败"), false);
        return;
    }
    toast(tr("导入成功"), true);
    // Sent only after the device has confirmed the store, so the previous program is not given up
    // for an import that failed.
    request(afterSlotImportRequest(replaced, text(reply, "name")));
}

void DspProgramForm::onSetFactoryConfig(const QJsonObject &reply, const QString &)
{
    // Its "succ" replaces the device's default program and shows a success.
    if (!answersOurs(reply))
        return;
    if (text(reply, "result") != QLatin1String("succ")) {
        toast(tr("导入失败"), false);
        return;
    }
    toast(tr("导入成功"), true);
    // Slot 0 has no earlier program to delete under another name, so reading the list again is
    // enough.
    request(makeGetConfigNameArrMsg());
}
