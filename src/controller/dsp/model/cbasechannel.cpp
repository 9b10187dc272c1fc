/*
 * Holds a channel's blocks in signal order and owns them: a block dropped by setItems, clearItems,
 * removeItem or the destructor is deleted on the spot. compareStructure and sameStructure walk two
 * chains in step, so block order is part of what they compare.
 */
#include "dsp/model/cbasechannel.h"

#include "dsp/model/cbaseitem.h"

CBaseChannel::CBaseChannel(bool mute, float gainDb, bool inverse)
    : m_mute(mute)
    , m_gainDb(gainDb)
    , m_inverse(inverse)
{}

CBaseChannel::~CBaseChannel()
{
    qDeleteAll(m_items);
}

QList<CBaseItem *> CBaseChannel::getItems() const
{
    return m_items;
}

CBaseItem *CBaseChannel::getItem(int index) const
{
    return (index >= 0 && index < m_items.size()) ? m_items.at(index) : nullptr;
}

void CBaseChannel::setItems(const QList<CBaseItem *> &items)
{
    // A block handed back in the new list is kept rather than deleted under the caller.
    for (CBaseItem *old : qAsConst(m_items)) {
        if (!items.contains(old))
            delete old;
    }
    m_items = items;
    // Nulls are dropped because the comparing loops use each block without a test. {A, null, B}
    // becomes {A, B}, which moves B from index 2 to 1.
    m_items.removeAll(nullptr);
}

void CBaseChannel::clearItems()
{
    qDeleteAll(m_items);
    // qDeleteAll deletes the blocks but leaves their pointers in the list; without this the
    // destructor would delete them a second time.
    m_items.clear();
}

int CBaseChannel::compareStructure(const CBaseChannel *other) const
{
    if (!other || other->m_items.size() != m_items.size())
        return 1;
    // The walk stops at the first mismatch: EQ blocks with 5 and 10 bands at index 0 give 2 even
    // when the types differ at index 1.
    for (int i = 0; i < m_items.size(); ++i) {
        const CBaseItem *a = m_items.at(i);
        const CBaseItem *b = other->m_items.at(i);
        if (a->getType() != b->getType())
            return 1;
        switch (a->getType()) {
        case CBaseItem::Eq:
            if (a->paramInt1() != b->paramInt1())
                return 2;
            break;
        case CBaseItem::Delay:
            if (a->paramInt2() != b->paramInt2())
                return 3;
            break;
        case CBaseItem::Fir:
            if (a->paramInt5() != b->paramInt5())
                return 4;
            break;
        case CBaseItem::Hlpf:
            if (a->paramByte1() != b->paramByte1())
                return 5;
            break;
        default:
            break;
        }
    }
    return 0;
}

void CBaseChannel::insertItem(CBaseItem *item, int index)
{
    if (!item || index < 0 || index > m_items.size())
        return;
    m_items.insert(index, item);
}

void CBaseChannel::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    delete m_items.takeAt(index);
}

bool CBaseChannel::sameStructure(const CBaseChannel *a, const CBaseChannel *b)
{
    if (!a || a->compareStructure(b) != 0)
        return false;
    for (int i = 0; i < a->m_items.size(); ++i) {
        const int g = a->m_items.at(i)->getGroupId();
        // -1 means unlinked, so two unlinked blocks are no pair although their ids are equal.
        if (g == -1 || g != b->m_items.at(i)->getGroupId())
            return false;
    }
    return !a->m_items.isEmpty();
}
