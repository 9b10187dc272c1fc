// Times writing a large DSP configuration to its JSON text and reading it back.
// Usage: bench_dspmodel [runs [file]]   runs default 50; with a file, writes the text there instead

#include "dsp/model/cchaecitem.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/csignalgen.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/matrixnodedata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Serves for inputs and outputs alike, so build calls fullChain 128 times. The heading main prints
// spells out 64 as text and has to be changed along with it.
constexpr int kChannels = 64;

// One block of each of the twelve kinds; a 16-band EQ; a FIR with custom coefficients when
// customTaps > 0, else a low-pass FIR.
QList<CBaseItem *> fullChain(int ch, int customTaps)
{
    auto *eq = new CEqBlockItem(16);
    auto *hpf = new CHlpfItem;
    hpf->setParamByte1(true);
    hpf->setParamFloat4(20.0f + ch);
    auto *fir = new CFirItem;
    if (customTaps > 0) {
        QString coef = QStringLiteral("[");
        // The factor i % 97 - 48 runs from -48 to 48, so coefficients go from -0.048 at i = 0
        // through 0 at i = 48 to 0.048 at i = 96, then start over. The comma goes before every
        // number but the first, which keeps the text a valid JSON array.
        for (int i = 0; i < customTaps; ++i)
            coef += (i ? QStringLiteral(",") : QString()) + QString::number(0.001 * (i % 97 - 48), 'g', 6);
        coef += QLatin1Char(']');
        fir->setParamInt1(CFirItem::Custom);
        fir->setCoefString(coef);
    }
    auto *aec = new CChAecItem;
    // The remainder keeps the value within 0 to 7 for all 64 channels.
    aec->setParamInt5(ch % 8);
    aec->setFarInput(true);
    auto *delay = new CDelayItem;
    delay->setParamInt1(ch * 10);
    delay->setParamInt2(4800);
    return {new CNoisegateItme,
            eq,
            hpf,
            delay,
            new CFbeItem,
            new CCompressItem,
            new CLimitItem,
            fir,
            new CSignalGen,
            new CExpandItem,
            aec,
            new CDuckerItem};
}

// The channel counts must be in place before buildDefaultChannels, which takes no arguments, and
// the channel lists and matrix rows are fetched only after it.
void build(CDeviceDspData &d, int customTaps)
{
    d.deviceInfo()->chNumIn = kChannels;
    d.deviceInfo()->chNumOut = kChannels;
    d.deviceInfo()->version = QStringLiteral("3.2.0");
    d.buildDefaultChannels();
    const QList<CInputChannel *> inputs = d.getInputChannels();
    // Each channel gets newly allocated blocks, so no two channels share one.
    for (int i = 0; i < inputs.size(); ++i)
        inputs.at(i)->setItems(fullChain(i, customTaps));
    const QList<COutputChannel *> outputs = d.getOutputChannels();
    for (int i = 0; i < outputs.size(); ++i)
        outputs.at(i)->setItems(fullChain(i, customTaps));
    // Held by reference so that the loop changes the model's own matrix and not a copy.
    MatrixNodeData::Rows &rows = d.getMatrix()->rows();
    for (int r = 0; r < rows.size(); ++r) {
        for (int j = 0; j < rows[r].size(); ++j) {
            rows[r][j].setOn((r + j) % 3 == 0);
            // Gains step by 0.25 from 0 down to -48: row 1, column 2 gives 9 and so -2.25, while
            // row 27, column 4 reaches 193 and wraps to 0.
            rows[r][j].setGainDb(-0.25f * ((r * 7 + j) % 193));
        }
    }
}

// Takes a copy, so sorting leaves the caller's order alone. An even count yields the upper middle
// value, v[25] of 50; the vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Building the source stays outside the timings. The last text written is then read repeatedly
// into one target, so every read after the first meets an already loaded configuration.
void run(const char *label, int customTaps, int runs)
{
    CDeviceDspData source;
    build(source, customTaps);
    std::vector<double> writeMs;
    std::vector<double> readMs;
    QString text;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        text = source.toJson();
        writeMs.push_back(t.nsecsElapsed() / 1e6);
    }
    CDeviceDspData target;
    target.deviceInfo()->chNumIn = kChannels;
    target.deviceInfo()->chNumOut = kChannels;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        t.start();
        // fromJson stands left of && so that it still runs, and is timed, after an earlier read
        // has failed.
        ok = target.fromJson(text, QStringLiteral("3.2.0")) && ok;
        readMs.push_back(t.nsecsElapsed() / 1e6);
    }
    const QByteArray utf8 = text.toUtf8();
    std::printf("%s\n  size %d bytes (%.1f KiB)\n  write median %.2f ms, min %.2f ms\n"
                "  read  median %.2f ms, min %.2f ms%s\n",
                label, int(utf8.size()), utf8.size() / 1024.0, median(writeMs),
                *std::min_element(writeMs.begin(), writeMs.end()), median(readMs),
                *std::min_element(readMs.begin(), readMs.end()), ok ? "" : "  (READ FAILED)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tl.dsp.model.warning=false"));
    // Text that is no number converts to 0 and is raised to 1, which also keeps the timing vectors
    // filled for median.
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    g_archiveTransfer = false;
    g_curDevVersion.set(QStringLiteral("3.2.0")); // crosspoint gains written and read
    std::printf("64 inputs, 64 outputs, 64x64 matrix with gains, every channel one block of each of the"
                " twelve kinds (16-band EQ); %d runs\n",
                runs);
    if (argc > 2) {
        // Writes the first configuration's text to a file, for looking at it.
        CDeviceDspData d;
        build(d, 0);
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::WriteOnly) || f.write(d.toJson().toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    run("low-pass FIR blocks", 0, runs);
    run("custom FIR blocks of 127 coefficients", 127, runs);
    return 0;
}
