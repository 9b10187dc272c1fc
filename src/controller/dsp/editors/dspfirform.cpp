/*
 * Edits one FIR block and plots the magnitude response its parameters give. A control's slot
 * writes the new value into the block first and then calls sendParams, which sends a request built
 * from that block, or signals the linked channel when offline, and redraws the curve. The
 * frequency slots push the other edge along when the two would meet, and update partner controls
 * quietly so that one user action does not set off a chain of requests. Custom coefficients come
 * from a modal file chooser, during which the editor may be closed, so its callers check for that
 * before going on.
 */
#include "dsp/editors/dspfirform.h"

#include "app/appglobals.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfiritem.h"
#include "dsp/response/fircoefreader.h"
#include "dsp/response/firdesign.h"
#include "dsp/response/firresponse.h"
#include "dsp/response/freqscale.h"
#include "shell/allfilesfilter.h"
#include "shell/modalscope.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QSplineSeries>

#include <cmath>

using namespace QtCharts;

namespace {

// Index of Kaiser in the cb_window list, which is also the value paramInt2 holds for it.
// Reordering that list would break both the stored value and the showing of the attenuation list.
constexpr int kKaiser = 4;
// Lowest attenuation offered, and the offset between list index and decibels: index 0 is 21 dB,
// index 39 is 60 dB.
constexpr int kMinAttDb = 21;

} // namespace

DspFirForm::DspFirForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input, int sampleRate)
    : BlockEditorConventions(parent, data, ch, proc, input)
    , m_sampleRate(sampleRate)
{
    // The form comes first because the slots are connected by object name. Its lists are also
    // filled before the connection, so adding their entries runs no slot.
    buildForm();
    QMetaObject::connectSlotsByName(this);
    // The curve refresh at the end of updateUI does nothing yet, since there is no series;
    // initChart draws the first curve.
    updateUI();
    initChart();
}

void DspFirForm::buildForm()
{
    resize(540, 450);
    setWindowTitle(tr("Form"));
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 540, 450);
    widget->setStyleSheet(darkStyle());

    pushButton = addBypassButton(widget, QRect(20, 30, 61, 23));
    drawwidget = new QWidget(widget);
    drawwidget->setObjectName(QStringLiteral("drawwidget"));
    drawwidget->setGeometry(5, 50, 530, 240);

    addLabel(widget, tr("Type"), QRect(38, 300, 54, 16), Qt::AlignCenter);
    // The index is stored in paramInt1 as it is, so the entries must keep the order of the
    // CFirItem type values.
    cb_type = addList("cb_type", QRect(38, 322, 61, 22));
    cb_type->addItems({tr("LPF"), tr("HPF"), tr("Band"), tr("Custom")});
    addLabel(widget, tr("Window"), QRect(122, 300, 54, 16), Qt::AlignCenter);
    cb_window = addList("cb_window", QRect(118, 322, 80, 22));
    cb_window->addItems({tr("Rectangle"), tr("Hanning"), tr("Hamming"), tr("Blackman"), tr("Kaiser")});
    addLabel(widget, tr("attDb"), QRect(38, 360, 54, 16), Qt::AlignCenter);
    cb_attdb = addList("cb_attdb", QRect(38, 382, 61, 22));
    addLabel(widget, tr("Taps"), QRect(118, 360, 54, 16), Qt::AlignCenter);
    cb_taps = addList("cb_taps", QRect(118, 382, 61, 22));

    addLabel(widget, tr("HighPass"), QRect(302, 302, 54, 16), Qt::AlignCenter);
    slider_hpf = addSlider("slider_hpf", 319);
    ds_hpf = addField("ds_hpf", 300);
    addLabel(widget, tr("Hz"), QRect(302, 408, 54, 12), Qt::AlignCenter);
    addLabel(widget, tr("LowPass"), QRect(402, 302, 54, 16), Qt::AlignCenter);
    slider_lpf = addSlider("slider_lpf", 419);
    ds_lpf = addField("ds_lpf", 400);
    addLabel(widget, tr("Hz"), QRect(402, 408, 54, 12), Qt::AlignCenter);

    pb_import = new QPushButton(tr("导入参数"), widget);
    pb_import->setObjectName(QStringLiteral("pb_import"));
    pb_import->setGeometry(24, 421, 86, 23);
    pb_import->setCursor(Qt::PointingHandCursor);
    applyEditorFont(pb_import);

    textbrowser_customfir = new QTextBrowser(widget);
    textbrowser_customfir->setObjectName(QStringLiteral("textbrowser_customfir"));
    textbrowser_customfir->setGeometry(112, 298, 381, 150);
    textbrowser_customfir->setReadOnly(true);
    applyEditorFont(textbrowser_customfir);

    // Made after the controls, the covers start out on top of them. updateUI and the type and
    // window slots then raise or lower them to fit the block.
    cover_hpf = addCover("cover_hpf", QRect(300, 303, 71, 142));
    cover_lpf = addCover("cover_lpf", QRect(391, 303, 71, 142));
    cover_attdb = addCover("cover_attdb", QRect(32, 352, 71, 61));
    cover_custom = addCover("cover_custom", QRect(18, 420, 94, 26));
}

QComboBox *DspFirForm::addList(const char *name, const QRect &geometry)
{
    auto *list = new QComboBox(widget);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(geometry);
    list->setStyleSheet(comboStyle());
    list->setCursor(Qt::PointingHandCursor);
    applyEditorFont(list);
    return list;
}

QWidget *DspFirForm::addCover(const char *name, const QRect &geometry)
{
    // Raised, it hides the controls under it and takes their clicks.
    auto *cover = new QWidget(widget);
    cover->setObjectName(QLatin1String(name));
    cover->setGeometry(geometry);
    cover->setStyleSheet(QStringLiteral("QWidget{border:none;}"));
    return cover;
}

QSlider *DspFirForm::addSlider(const char *name, int x)
{
    auto *s = new QSlider(Qt::Vertical, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(x, 324, 16, 80);
    // The slider moves in FreqScale positions, not in Hz; freqToSlider and sliderToFreq convert
    // between the two.
    s->setRange(FreqScale::kMinPos, FreqScale::kMaxPos);
    s->setSingleStep(1);
    s->setStyleSheet(verticalSliderStyle());
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

QDoubleSpinBox *DspFirForm::addField(const char *name, int x)
{
    auto *box = new QDoubleSpinBox(widget);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, 422, 62, 22);
    box->setDecimals(1);
    box->setRange(20.0, 20000.0);
    box->setSingleStep(0.1);
    // Typed digits count once the entry is finished, so typing 1000 gives one change and one
    // request instead of one for each digit.
    box->setKeyboardTracking(false);
    box->setStyleSheet(spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    applyEditorFont(box);
    return box;
}

// Null when there is no block or when it is not a FIR block, so callers check the result before
// using it.
CFirItem *DspFirForm::firItem() const
{
    return dynamic_cast<CFirItem *>(block());
}

int DspFirForm::plotRate() const
{
    return m_sampleRate > 0 ? m_sampleRate : 48000;
}

void DspFirForm::updateUI()
{
    CFirItem *item = firItem();
    if (!item)
        return;
    const QVector<int> &table = FirDesign::firTapTable();
    {
        // Clearing and refilling change the current index; unblocked, the slots would store those
        // passing values in the block and send them.
        const QSignalBlocker a(cb_attdb);
        const QSignalBlocker t(cb_taps);
        cb_attdb->clear();
        for (int db = kMinAttDb; db <= 120; ++db)
            cb_attdb->addItem(QString::number(db));
        cb_taps->clear();
        // The list holds the leading part of the table, up to the first entry above paramInt5, so
        // a list index is also a table index. An entry n is shown as n + 1, while the block stores
        // n.
        for (int taps : table) {
            if (taps > item->paramInt5())
                break;
            cb_taps->addItem(QString::number(taps + 1));
        }
    }
    // The browser lies over the window and taps lists and both edge columns, so a Custom block
    // shows its coefficients in their place. For the other types it is hidden further down.
    textbrowser_customfir->raise();
    textbrowser_customfir->setText(item->getCoefString());
    {
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    // Set quietly: the slider's slot would otherwise write the frequency of the nearest slider
    // position back over the exact one in the block.
    setQuietly(slider_hpf, freqToSlider(double(item->getFreq0())));
    setQuietly(slider_lpf, freqToSlider(double(item->getFreq1())));
    setQuietly(ds_hpf, double(item->getFreq0()));
    setQuietly(ds_lpf, double(item->getFreq1()));
    {
        const QSignalBlocker t(cb_type);
        const QSignalBlocker w(cb_window);
        const QSignalBlocker a(cb_attdb);
        const QSignalBlocker n(cb_taps);
        cb_type->setCurrentIndex(item->paramInt1());
        // Entries the lists lack show as their nearest; the block keeps the device's values.
        cb_window->setCurrentIndex(qBound(0, item->paramInt2(), cb_window->count() - 1));
        // A stored 10 is raised to 21 and shown as index 0. Signals are blocked, so this nearest
        // entry is not written back.
        cb_attdb->setCurrentIndex(qBound(kMinAttDb, item->paramInt3(), CFirItem::kMaxAttDb) - kMinAttDb);
        // indexOf gives -1 for a number the table lacks, which becomes the first entry.
        cb_taps->setCurrentIndex(std::max(0, int(table.indexOf(item->paramInt4()))));
    }
    // A low pass has no use for the high-pass edge and the reverse, so the unused column is
    // covered; a band pass needs both. Custom needs neither cover raised, as the browser lies over
    // both columns.
    switch (item->paramInt1()) {
    case CFirItem::LowPass:
        cover_hpf->raise();
        cover_lpf->lower();
        break;
    case CFirItem::HighPass:
        cover_hpf->lower();
        cover_lpf->raise();
        break;
    case CFirItem::BandPass:
        cover_hpf->lower();
        cover_lpf->lower();
        break;
    default:
        break;
    }
    // With its cover lowered the import button can be reached; for the other types the cover takes
    // its clicks.
    if (item->paramInt1() == CFirItem::Custom) {
        cover_custom->lower();
        textbrowser_customfir->show();
    } else {
        cover_custom->raise();
        textbrowser_customfir->hide();
    }
    if (item->paramInt2() == kKaiser)
        cover_attdb->lower();
    else
        cover_attdb->raise();
    refreshGraph();
}

// Callers must have stored the change in the block already, because both the request and the curve
// are made from the block and not from the argument.
void DspFirForm::sendParams(const QString &coefText)
{
    CFirItem *item = firItem();
    if (!item)
        return;
    // The block holds coefText already; the request counts the custom taps from it.
    Q_UNUSED(coefText)
    if (offline()) {
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
    } else {
        // Without device data the number of inputs goes in as 0.
        const int inputs = dspData ? dspData->getInputChannels().size() : 0;
        emit signal_sendTcpMsg(item->makeSetBorderProcMsg(nodeId, chIndex, procIndex, blockFlag, inputs));
    }
    // Redrawn at once from the block, without waiting for the device's reply.
    refreshGraph();
}

void DspFirForm::on_cb_type_currentIndexChanged(int val)
{
    qDebug() << "combox firtype " << val;
    CFirItem *item = firItem();
    // Ignores the type the block already has and the -1 a list reports when nothing is selected.
    if (!item || val == item->paramInt1() || val < 0)
        return;
    // All covers go down first, so that below just the ones the new type needs have to be raised,
    // whatever the old type was.
    cover_attdb->lower();
    cover_hpf->lower();
    cover_lpf->lower();
    cover_custom->lower();
    textbrowser_customfir->hide();
    const int oldType = item->paramInt1();
    item->setParamInt1(val);
    // Attenuation can be chosen with the Kaiser window alone, and not for Custom, where the
    // coefficients come ready made.
    if (item->paramInt2() != kKaiser || val == CFirItem::Custom)
        cover_attdb->raise();
    switch (val) {
    case CFirItem::LowPass:
        cover_hpf->raise();
        cover_custom->raise();
        sendParams(item->getCoefString());
        return;
    case CFirItem::HighPass:
        cover_lpf->raise();
        cover_custom->raise();
        sendParams(item->getCoefString());
        return;
    case CFirItem::BandPass:
        cover_custom->raise();
        sendParams(item->getCoefString());
        return;
    default:
        break;
    }
    textbrowser_customfir->show();
    // Counts the coefficients the block already holds. Text that is not a JSON array counts as 0,
    // which leads to the file chooser just as an empty array does.
    const QJsonDocument doc = QJsonDocument::fromJson(item->getCoefString().toUtf8());
    const int count = doc.isArray() ? doc.array().size() : 0;
    // Coefficients from an earlier import are used again without asking, provided there is at
    // least one and no more than paramInt5.
    if (count >= 1 && count <= item->paramInt5()) {
        sendParams(item->getCoefString());
        return;
    }
    // The chooser runs once the list has finished its signal: the editor may be closed while it
    // is open, and the list must not be inside its own emission then.
    QTimer::singleShot(0, this, [this, oldType] {
        // The timer's context object cancels the call if the editor is destroyed before it starts;
        // the pointer covers the time the chooser is open.
        const QPointer<DspFirForm> self(this);
        const bool stored = importCoefFile();
        // Closed while the chooser ran: the block may be another configuration's by now.
        if (!self || ModalScope::closing(this))
            return;
        if (stored) {
            if (CFirItem *now = firItem())
                sendParams(now->getCoefString());
            return;
        }
        // Nothing loaded: back to the old type, which the list's slot stores and sends again.
        cb_type->setCurrentIndex(oldType);
    });
}

void DspFirForm::on_cb_window_currentIndexChanged(int val)
{
    qDebug() << "combox window " << val;
    CFirItem *item = firItem();
    if (!item || val < 0 || val == item->paramInt2())
        return;
    // Stored before sendParams, which reads the window from the block.
    item->setParamInt2(val);
    if (val == kKaiser)
        cover_attdb->lower();
    else
        cover_attdb->raise();
    sendParams(item->getCoefString());
}

void DspFirForm::on_cb_attdb_currentIndexChanged(int val)
{
    qDebug() << "combox attdb " << val;
    CFirItem *item = firItem();
    if (!item || val < 0 || val + kMinAttDb == item->paramInt3())
        return;
    // The index counts from 21 dB: picking entry 9 stores 30.
    item->setParamInt3(val + kMinAttDb);
    sendParams(item->getCoefString());
}

void DspFirForm::on_cb_taps_currentIndexChanged(int val)
{
    qDebug() << "combox taps " << val;
    CFirItem *item = firItem();
    const QVector<int> &table = FirDesign::firTapTable();
    if (!item || val < 0 || val >= table.size())
        return;
    // Read from the table and not from the entry's text, which is one higher than the value the
    // block stores.
    const int taps = table.at(val);
    if (taps == item->paramInt4())
        return;
    item->setParamInt4(taps);
    sendParams(item->getCoefString());
}

void DspFirForm::on_ds_hpf_valueChanged(double val)
{
    qDebug() << "doublespinbox hpf " << val;
    CFirItem *item = firItem();
    if (!item || std::abs(val - double(item->getFreq0())) < 1e-6)
        return;
    // Leaves the high edge room to stay 0.1 Hz above, at 20000 at most. The limit lies a little
    // over the replacement, so 19999.9 passes on the second run, and that run does the storing and
    // sending.
    if (val >= 19999.91) {
        ds_hpf->setValue(19999.9); // runs this slot again
        return;
    }
    setQuietly(slider_hpf, freqToSlider(val));
    item->setFreq0(float(val));
    // Keeps the low edge below the high one by moving the high one. With the high edge at 1000,
    // entering 1000 here moves it to 1000.1, while entering 999.9 leaves it alone, as 999.91 is
    // still below 1000. Both edges go out in the one request below.
    if (double(item->getFreq0()) + 0.01 >= double(item->getFreq1())) {
        item->setFreq1(float(double(item->getFreq0()) + 0.1));
        setQuietly(slider_lpf, freqToSlider(double(item->getFreq1())));
        setQuietly(ds_lpf, double(item->getFreq1()));
    }
    sendParams(item->getCoefString());
}

void DspFirForm::on_ds_lpf_valueChanged(double val)
{
    qDebug() << "doublespinbox lpf " << val;
    CFirItem *item = firItem();
    if (!item || std::abs(val - double(item->getFreq1())) < 1e-6)
        return;
    // The mirror of the limit in the other field: the high edge stays at 20.1 or more, so the low
    // edge can still be 20.0.
    if (val <= 20.01) {
        ds_lpf->setValue(20.1); // runs this slot again
        return;
    }
    setQuietly(slider_lpf, freqToSlider(val));
    item->setFreq1(float(val));
    // Here the low edge gives way: with it at 1000, entering 1000 moves it to 999.9.
    if (double(item->getFreq0()) >= double(item->getFreq1()) - 0.01) {
        item->setFreq0(float(double(item->getFreq1()) - 0.1));
        setQuietly(slider_hpf, freqToSlider(double(item->getFreq0())));
        setQuietly(ds_hpf, double(item->getFreq0()));
    }
    sendParams(item->getCoefString());
}

void DspFirForm::on_slider_hpf_valueChanged(int val)
{
    qDebug() << "slider hpf " << val;
    CFirItem *item = firItem();
    if (!item)
        return;
    const double f = sliderToFreq(val);
    // The field follows before the comparison below, so it shows the slider's frequency even when
    // the block needs no change.
    setQuietly(ds_hpf, f);
    if (std::abs(f - double(item->getFreq0())) < 1e-6)
        return;
    // The top position is given up so that the high edge can lie above this one. The nested call
    // corrects the field and does the storing and sending, which is why this call just returns.
    if (val == FreqScale::kMaxPos) {
        slider_hpf->setValue(FreqScale::kMaxPos - 1); // 19900 Hz, through this slot
        return;
    }
    item->setFreq0(float(f));
    // The slider pushes the other edge 1 Hz away, where the field uses 0.1 Hz: bringing the low
    // edge to 19900 with the high one at 15000 moves the high one to 19901.
    if (item->getFreq0() >= item->getFreq1()) {
        item->setFreq1(float(double(item->getFreq0()) + 1.0));
        setQuietly(slider_lpf, freqToSlider(double(item->getFreq1())));
        setQuietly(ds_lpf, double(item->getFreq1()));
    }
    sendParams(item->getCoefString());
}

void DspFirForm::on_slider_lpf_valueChanged(int val)
{
    qDebug() << "slider lpf " << val;
    CFirItem *item = firItem();
    if (!item)
        return;
    const double f = sliderToFreq(val);
    setQuietly(ds_lpf, f);
    if (std::abs(f - double(item->getFreq1())) < 1e-6)
        return;
    // The bottom position is given up so that the low edge can lie below this one; as above, the
    // nested call does the work.
    if (val == FreqScale::kMinPos) {
        slider_lpf->setValue(FreqScale::kMinPos + 1); // 20.1 Hz, through this slot
        return;
    }
    item->setFreq1(float(f));
    if (item->getFreq0() >= item->getFreq1()) {
        item->setFreq0(float(double(item->getFreq1()) - 1.0));
        setQuietly(slider_hpf, freqToSlider(double(item->getFreq0())));
        setQuietly(ds_hpf, double(item->getFreq0()));
    }
    sendParams(item->getCoefString());
}

void DspFirForm::on_pb_import_clicked()
{
    // Taken before the chooser opens, as the editor may be gone when importCoefFile returns.
    const QPointer<DspFirForm> self(this);
    const bool stored = importCoefFile();
    // The pointer is tested first because closing(this) needs a living editor. When nothing was
    // stored there is nothing new to send.
    if (!self || !stored || ModalScope::closing(this))
        return;
    if (CFirItem *item = firItem())
        sendParams(item->getCoefString());
}

bool DspFirForm::importCoefFile()
{
    if (ModalScope::closing(this))
        return false;
    // Qt's own dialog, over the editor but not its child (the editor's style sheet stays out of
    // it). Closing the editor while it (or the box it opens for a name that does not exist) runs
    // ends both, and the editor waits for them to return.
    // Coefficient files tend to sit together: the next import starts in the last one's folder.
    static QString lastFolder = QStringLiteral("./");
    // The dialog may be deleted while it runs; the guarded pointer then turns null and the path
    // stays empty.
    QPointer<QFileDialog> dialog =
        new QFileDialog(nullptr, tr("Select fir file"), lastFolder, QStringLiteral("*.*"));
    ModalScope::placeOverOwner(dialog, this);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    AllFilesFilter::install(dialog);
    const int answer = ModalScope::exec(this, dialog);
    QString path;
    // The selection has to be read before the dialog is deleted. It has no parent, so it is
    // deleted here.
    if (dialog) {
        if (answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().constFirst();
        delete dialog.data();
    }
    // An empty path stands for a cancelled dialog as well as for one that was destroyed.
    if (path.isEmpty() || ModalScope::closing(this))
        return false;
    // Remembered once a file is chosen, even if its content is refused below. The folder is
    // static, so the FIR editors of all blocks share it.
    lastFolder = QFileInfo(path).absolutePath();

    QString text;
    const FirCoefReader::FileRead read = FirCoefReader::readCoefFile(path, &text);
    if (read == FirCoefReader::FileRead::OpenFailed) {
        QMessageBox box(QMessageBox::Information, tr("Tips"), tr("Open file failed!"), QMessageBox::Ok);
        ModalScope::exec(this, &box);
        return false;
    }
    // The block may have gone while the dialog ran.
    CFirItem *item = firItem();
    if (!item)
        return false;
    // A file larger than any block's coefficients is refused unread.
    const QJsonArray arr = read == FirCoefReader::FileRead::TooLarge
                               ? QJsonArray()
                               : FirCoefReader::parseCoefText(text, item->paramInt5());
    const FirCoefReader::ImportCheck check = read == FirCoefReader::FileRead::TooLarge
                                                 ? FirCoefReader::ImportCheck::TooMany
                                                 : FirCoefReader::checkImport(arr, item->paramInt5());
    // A refused file gives a tip and leaves the block's coefficients as they were.
    switch (check) {
    case FirCoefReader::ImportCheck::Unreadable:
        emit signal_showTips(tr("Parsing error, please verify the file format"), false);
        return false;
    case FirCoefReader::ImportCheck::TooMany:
        emit signal_showTips(tr("Fir taps must less then ") + QString::number(item->paramInt5()), false);
        return false;
    case FirCoefReader::ImportCheck::Ok:
        break;
    }
    // Kept as compact JSON array text, the form the type slot parses to count the coefficients.
    // Nothing is sent from here; the callers do that through sendParams.
    item->setCoefString(QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact)));
    textbrowser_customfir->setText(item->getCoefString());
    return true;
}

void DspFirForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checked " << checked;
    // Does not pass through sendParams, so this slot does not redraw the curve.
    requestBypass(checked);
}

void DspFirForm::handleMessage(QString msg)
{
    // The base class handles the reply in full; its answer just tells whether the controls must be
    // loaded again. That reload redraws the curve as well.
    const BlockEditorRules::ReplyAction a = handleBaseReply(msg);
    // A parameter set the device took reloads the controls (it may have raised the high edge).
    if (a.kind == BlockEditorRules::ReplyAction::SyncLink)
        updateUI();
}

void DspFirForm::initChart()
{
    m_chartView = new QChartView(drawwidget);
    m_chartView->setObjectName(QStringLiteral("firChartView"));
    m_chartView->setGeometry(-6, 10, 530, 230);
    m_chartView->setStyleSheet(QStringLiteral("border:0px solid rgb(255,255,255);"));
    m_chartView->setRenderHint(QPainter::Antialiasing);

    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setTitle(QString());
    chart->legend()->hide();
    chart->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);

    m_series = new QSplineSeries(chart);
    QPen pen(QColor(39, 151, 255));
    pen.setWidth(int(2 * newAdjScale));
    m_series->setPen(pen);
    chart->addSeries(m_series);

    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // A font needs a pixel size of at least 1, and a small scale would truncate to 0: 13 * 0.05 is
    // 0.65.
    font.setPixelSize(std::max(1, int(13 * newAdjScale)));

    auto *axisX = new QCategoryAxis(chart);
    // The axis runs over log10 of the frequency, so 100 Hz lies at 2 and 1 kHz at 3. It reaches a
    // little past 20 Hz and 20 kHz at the ends, which keeps both outer labels inside the range.
    axisX->setRange(std::log10(19.7), std::log10(20200.0));
    const QList<QPair<QString, double>> xLabels{
        {"20Hz", 20},   {"50Hz", 50},   {"100Hz", 100}, {"200Hz", 200},   {"500Hz", 500},
        {"1KHz", 1000}, {"2KHz", 2000}, {"5KHz", 5000}, {"10KHz", 10000}, {"20K", 20000}};
    for (const auto &l : xLabels)
        axisX->append(l.first, std::log10(l.second));
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX->setLabelsFont(font);
    chart->addAxis(axisX, Qt::AlignBottom);
    m_series->attachAxis(axisX);

    m_axisY = new QCategoryAxis(chart);
    // Values are tenths of a decibel: -900 is the -90 label and the top, 60, is +6 dB.
    m_axisY->setRange(-900, 60);
    const QList<QPair<QString, double>> yLabels{{"-90", -900}, {"-72", -720}, {"-54", -540},
                                                {"-36", -360}, {"-18", -180}, {"0dB", 0}};
    for (const auto &l : yLabels)
        m_axisY->append(l.first, l.second);
    m_axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisY->setLabelsFont(font);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisY);

    // "+6" on the top edge is only 6 dB above "0dB": on this plot their label boxes overlap and
    // Qt Charts would drop the upper one, so the editor draws it beside the axis itself.
    m_topLabel = new QGraphicsTextItem(QStringLiteral("+6"), chart);
    m_topLabel->setFont(font);
    m_topLabel->setDefaultTextColor(m_axisY->labelsBrush().color());
    // It stands centred on the plot's top edge: room above the plot for its upper half.
    chart->setMargins(QMargins(0, int(std::ceil(m_topLabel->boundingRect().height() / 2.0)) + 1, 0, 0));
    // The label is no part of the axis, so it must be placed again whenever the plot area changes.
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        // After the axis has laid out its own labels, which the top one lines up with.
        QTimer::singleShot(0, this, &DspFirForm::placeTopLabel);
    });

    // refreshGraph takes the chart from the view, so the view must have this one before the first
    // curve is drawn.
    m_chartView->setChart(chart);
    refreshGraph();
}

void DspFirForm::placeTopLabel()
{
    if (!m_chartView || !m_topLabel)
        return;
    QChart *chart = m_chartView->chart();
    // Chart coordinates throughout: the label is the chart's child.
    const QRectF plot = chart->plotArea();
    // Right-aligned with the axis's own labels; "0dB" stands for them.
    qreal right = plot.left() - 2.0;
    // If no visible "0dB" label is found, the label ends 2 units left of the plot instead.
    const QList<QGraphicsItem *> items = chart->scene() ? chart->scene()->items() : QList<QGraphicsItem *>();
    for (QGraphicsItem *item : items) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (text && text != m_topLabel && text->isVisible() && text->toPlainText() == QLatin1String("0dB")) {
            // The margin is part of a text item's bounding box, so equal margins are needed for
            // the texts themselves to line up at the right.
            m_topLabel->document()->setDocumentMargin(text->document()->documentMargin());
            right = chart->mapFromScene(text->sceneBoundingRect()).boundingRect().right();
            break;
        }
    }
    // Measured after the margin was set, since that changes the size. With the plot's top at 20
    // and a label 18 high, y becomes 11 and the label's middle lies on the edge.
    const QRectF own = m_topLabel->boundingRect();
    m_topLabel->setPos(right - own.width(), plot.top() - own.height() / 2.0);
}

void DspFirForm::refreshGraph()
{
    // Reached before initChart when the constructor calls updateUI; there is nothing to draw on
    // yet.
    if (!m_series || !m_axisY)
        return;
    CFirItem *item = firItem();
    if (!item)
        return;
    QElapsedTimer timer;
    timer.start();
    // The filter is designed here from the block's parameters, so the curve needs no device
    // connection.
    const QVector<double> h = designFir(FirDesign::paramsFromBlock(*item), plotRate());
    const QVector<QPointF> points = FirResponse::chartPoints(FirResponse::responseDb(h, plotRate()));
    QChart *chart = m_chartView->chart();
    // removeSeries hands the series back without deleting it, and addSeries gives it to the chart
    // again. Its ties to the axes are lost on the way, and they can be restored only once the
    // series is back in the chart.
    chart->removeSeries(m_series);
    m_series->replace(points);
    chart->addSeries(m_series);
    // Taken from the chart because the frequency axis is not kept in a member.
    for (QAbstractAxis *axis : chart->axes())
        m_series->attachAxis(axis);
    chart->legend()->hide();
    qDebug() << "refresh graph use time :" << timer.elapsed() << "ms";
}

QVector<QPointF> DspFirForm::plottedPoints() const
{
    // Empty until initChart has made the series.
    return m_series ? m_series->pointsVector() : QVector<QPointF>();
}
