// The offline catalogue that ships in the program folder, used as an installer does: every model
// of every type added from its row of the add dialog, its type shown wherever a device's type is
// shown (a copy's too), and each of its DSP programs placed in its own slot, loaded offline, and
// the system default loaded back.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devmodellists.h"
#include "dialoganswerer.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "dispatchfixture.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/programs/core/offlineprograms.h"
#include "dsp/programs/core/programnames.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "offline/adddevform.h"
#include "offline/formadddev.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlinedata.h"
#include "overview/clockform.h"
#include "overview/clockitemform.h"
#include "routeui/netstateform.h"
#include "routeui/netstateitemform.h"
#include "shell/mysnackbar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kShipped = QStringLiteral(TL_PROGRAM_DIR "/offlineConfig");

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A configuration's DSP content, crosspoint gains included, without the name and number it is
// stored under.
QJsonObject contentOf(const CDeviceDspData *config)
{
    MatrixGainScope gains;
    return objectOf(config->toJson()).value(QLatin1String("config")).toObject();
}

// The program texts of a model that carry a name: the programs, not the defaults.
QStringList programNames(const QStringList &dspTexts)
{
    QStringList names;
    for (const QString &text : dspTexts) {
        const QJsonObject o = objectOf(text);
        if (o.contains(QLatin1String("name")))
            names << o.value(QLatin1String("name")).toString();
    }
    return names;
}

// What a catalogue entry says the device's type is: its OEM model code, or its model code.
QString entryType(const QString &handOnText)
{
    const QJsonObject entry = objectOf(handOnText);
    const QString oem = entry.value(QLatin1String("oemModel")).toString();
    return oem.isEmpty() ? entry.value(QLatin1String("model")).toString() : oem;
}

struct Added
{
    QString devId;
    QString type;        // as the entry says
    QStringList programs; // stored names of the model's programs
};

} // namespace

class TestShippedCatalogue : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DispatchFixture *m_fixture = nullptr;

    // Every model of the add dialog added once, by its row's add button.
    QList<Added> addEveryModel()
    {
        AddDevForm form(nullptr, kShipped);
        QList<Added> added;
        connect(&form, &AddDevForm::signal_addDev, this,
                [&](int, const QString &json, const QList<QString> &dsp) {
                    OfflineData *project = OfflineData::instance();
                    Device_t *dev = project->createOfflineDevice(json, dsp);
                    project->insertDevice(dev, project->deviceCount());
                    added.append({dev->devId, entryType(json), programNames(dsp)});
                });
        const QList<QPushButton *> types = form.typeButtons();
        for (QPushButton *type : types) {
            type->click();
            auto *page = qobject_cast<QListWidget *>(form.pages()->currentWidget());
            if (!page || page->count() == 0) {
                QTest::qFail(qPrintable(QStringLiteral("type %1 offers no model").arg(type->text())), __FILE__,
                             __LINE__);
                return added;
            }
            for (int i = 0; i < page->count(); ++i) {
                auto *row = qobject_cast<FormAddDev *>(page->itemWidget(page->item(i)));
                if (!row || row->model().isEmpty()) {
                    QTest::qFail(qPrintable(QStringLiteral("row %1 of %2 has no model").arg(i).arg(type->text())),
                                 __FILE__, __LINE__);
                    return added;
                }
                row->addButton()->click();
            }
        }
        return added;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path()); // the program page remembers its folder in ./Config.ini
    }

    void init()
    {
        m_fixture = new DispatchFixture;
        g_workMode = 3;
        g_isChinese = true;
        OfflineData::destroyInstance();
    }

    void cleanup()
    {
        OfflineData::destroyInstance();
        g_workMode = 0;
        delete m_fixture;
        m_fixture = nullptr;
    }

    // Each device and its copy show their type in the device window and on the overview pages.
    void everyModelShowsItsType()
    {
        const QList<Added> added = addEveryModel();
        QVERIFY(!added.isEmpty());
        int typesListed = 0;
        for (const CatalogueType &type : OfflineCatalogue(kShipped).loadCatalogue())
            typesListed += type.models.size();
        QCOMPARE(added.size(), typesListed);

        OfflineData *project = OfflineData::instance();
        QList<Added> withCopies = added;
        for (const Added &a : added) {
            Device_t *copy = project->copyDevice(getOfflineDevice(a.devId));
            QVERIFY(copy);
            project->insertDevice(copy, project->deviceCount());
            withCopies.append({copy->devId, a.type, a.programs});
        }

        ClockForm clock;
        clock.refreshOfflineData();
        NetStateForm net;
        net.refreshOfflineData();
        QCOMPARE(clock.shownDeviceIds().size(), withCopies.size());
        for (int i = 0; i < withCopies.size(); ++i) {
            const Added &a = withCopies.at(i);
            QVERIFY2(!a.type.isEmpty(), qPrintable(a.devId));
            DeviceWindow window;
            window.copyData(a.devId);
            QCOMPARE(window.form().dev_type_le->text(), a.type);
            QCOMPARE(clock.shownDeviceIds().at(i), a.devId);
            QCOMPARE(clock.row(i)->text("lab_model"), a.type);
            QCOMPARE(net.row(i)->text("lab_type"), a.type);
        }
    }

    // Each program of a DSP model fills its own slot on the program page and loads; the system
    // default loads back the model's default, not a program.
    void everyProgramLoadsFromItsSlot()
    {
        const QList<Added> added = addEveryModel();
        int programsTried = 0;
        for (const Added &a : added) {
            Device_t *dev = getOfflineDevice(a.devId);
            QVERIFY(dev);
            if (!OfflineData::modelKeepsDsp(dev->model) || DevModelLists::isLargeMatrixCode(dev->model))
                continue;
            QVERIFY2(OfflinePrograms::current(dev), qPrintable(a.devId));
            const QJsonObject defaultContent = contentOf(OfflinePrograms::current(dev));

            DevDspDialog window(nullptr, a.devId);
            window.initOfflineUi(a.devId);
            window.form().pb_program->click();
            DspProgramForm *page = window.form().pg_program;
            for (const QString &stored : a.programs) {
                QVERIFY2(isSlotProgramName(stored), qPrintable(a.devId + QStringLiteral(": ") + stored));
                const int slot = programSlotNumber(stored);
                QCOMPARE(page->row(slot)->getName(), programUserName(stored));
                QVERIFY2(!page->row(slot)->isOldVersion(), qPrintable(stored));

                const CDeviceDspData *program = OfflinePrograms::findProgram(dev, stored);
                QVERIFY(program);
                DialogAnswerer answerer;
                page->checkIndex(slot);
                page->findChild<QPushButton *>(QStringLiteral("pb_load"))->click();
                QCOMPARE(answerer.messages, QStringList());
                QCOMPARE(answerer.questions.size(), 1);
                QCOMPARE(page->snackbar()->button()->text(), QStringLiteral("加载成功"));
                QCOMPARE(dev->currentDspId, slot);
                QCOMPARE(contentOf(OfflinePrograms::current(dev)), contentOf(program));
                QCOMPARE(page->currentLabel()->text(),
                         QString::number(slot) + QLatin1Char(' ') + programUserName(stored));
                ++programsTried;
            }

            DialogAnswerer answerer;
            page->checkIndex(0);
            page->findChild<QPushButton *>(QStringLiteral("pb_load"))->click();
            QCOMPARE(page->snackbar()->button()->text(), QStringLiteral("加载成功"));
            QCOMPARE(dev->currentDspId, 0);
            QCOMPARE(contentOf(OfflinePrograms::current(dev)), defaultContent);
        }
        QVERIFY2(programsTried > 0, "the shipped catalogue has no DSP program to load");
    }
};

QTEST_MAIN(TestShippedCatalogue)
#include "tst_shippedcatalogue.moc"
