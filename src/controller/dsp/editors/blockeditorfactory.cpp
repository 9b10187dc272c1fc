/*
 * Looks up the block at a channel position and creates the editor that fits its type. The block's
 * type decides both the title suffix and the form class. Forms are created without a parent, so
 * the caller takes them over and has to place or delete them.
 */
#include "dsp/editors/blockeditorfactory.h"

#include "dsp/editors/core/blockeditorrules.h"
#include "dsp/editors/dspchaecform.h"
#include "dsp/editors/dspcompressform.h"
#include "dsp/editors/dspdelayblockform.h"
#include "dsp/editors/dspduckerform.h"
#include "dsp/editors/dspeqhlpblockform.h"
#include "dsp/editors/dspexpandform.h"
#include "dsp/editors/dspfbeform.h"
#include "dsp/editors/dspfirform.h"
#include "dsp/editors/dsplimitform.h"
#include "dsp/editors/dspnoisegateform.h"
#include "dsp/editors/dspsignalgenform.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

#include <QDebug>

DspBlockBaseForm *makeBlockEditor(CDeviceDspData *data, const QString &devId, Device_t *offlineDev, int ch,
                                  int block, bool isInput, const char **suffix)
{
    // When no block is found the function leaves before writing *suffix, so the caller should set
    // a default beforehand. The suffix pointer itself must not be null.
    const CBaseItem *item = BlockEditorRules::blockAt(data, isInput, ch, block);
    if (!item)
        return nullptr;
    const int type = item->getType();
    *suffix = BlockEditorRules::kindSuffix(type);
    switch (type) {
    case CBaseItem::NoiseGate:
        return new DspNoisegateForm(nullptr, data, ch, block, isInput);
    case CBaseItem::Eq:
    case CBaseItem::Hlpf: {
        // Input and output channels are different classes; the casts give both branches the common
        // base type that the conditional needs.
        const CBaseChannel *channel =
            isInput ? static_cast<const CBaseChannel *>(data->getInputChannels().at(ch))
                    : static_cast<const CBaseChannel *>(data->getOutputChannels().at(ch));
        // -1 is the starting value for a position that eqPositions() does not fill in.
        int e = -1;
        int h = -1;
        int l = -1;
        // The form gets the three positions found in the channel instead of the block index, so
        // opening any of these blocks leads to the same set.
        BlockEditorRules::eqPositions(channel, &e, &h, &l);
        qDebug() << "new block" << e << h << l;
        return new DspEqHlpBlockForm(nullptr, data, ch, e, h, l, isInput);
    }
    case CBaseItem::Delay:
        return new DspDelayBlockForm(nullptr, data, ch, block, isInput);
    case CBaseItem::Fbe:
        return new DspFbeForm(nullptr, data, ch, block, isInput);
    case CBaseItem::Compress:
        return new DspCompressForm(nullptr, data, ch, block, isInput);
    case CBaseItem::Limit:
        return new DspLimitForm(nullptr, data, ch, block, isInput);
    case CBaseItem::Fir:
        return new DspFirForm(nullptr, data, ch, block, isInput, data->getSampleRate());
    case CBaseItem::SignalGen:
        return new DspSignalGenForm(nullptr, data, ch, block, isInput);
    case CBaseItem::Expand:
        return new DspExpandForm(nullptr, data, ch, block, isInput);
    case CBaseItem::ChAec: {
        auto *form = new DspChAecForm(nullptr, data, devId, ch, block, isInput);
        // Handed over after construction and only when there is an offline device; otherwise the
        // form works from devId alone.
        if (offlineDev)
            form->setOfflineDevAndUpdate(offlineDev);
        return form;
    }
    case CBaseItem::Ducker: {
        auto *form = new DspDuckerForm(nullptr, data, devId, ch, block, isInput);
        if (offlineDev)
            form->setOfflineDevAndUpdate(offlineDev);
        return form;
    }
    // A type without an editor also gives null, but by now *suffix has been written, so test the
    // returned pointer and not the suffix.
    default:
        return nullptr;
    }
}
